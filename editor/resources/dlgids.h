/* dlgids -- the ids of the editor's dialogs, their controls, icons and
 * cursors, and the help topics derived from them.  Read by the resource
 * scripts (windres: plain #define only) and by the code.
 *
 * Rules:
 *   (1) a control of dialog D has the id D * 100 + n (0 <= n <= 99), or is
 *       one of the controls D shares with another dialog (the replace
 *       dialog 207 has the find dialog's 205xx field and boxes);
 *   (2) its help topic is the same number, D * 100 + n; OK and Cancel (ids 1
 *       and 2) have the topics D * 100 + 48 and D * 100 + 49;
 *   (3) every dialog's help button has the id 7501 (topic 31510), a dialog
 *       status bar the id 500 (topic 31500);
 *   (4) every dialog the code opens is listed in DIALOG_IDS and has a
 *       template in one of the scripts beside this header. */
#ifndef BV_RESOURCES_DLGIDS_H
#define BV_RESOURCES_DLGIDS_H

#define DIALOG_CONTROL(d, n) ((d) * 100 + (n))
#define HELP_TOPIC_OK(d) ((d) * 100 + 48)
#define HELP_TOPIC_CANCEL(d) ((d) * 100 + 49)

#define IDC_DLG_HELP 7501
#define IDC_DLG_STATUS 500
#define HELP_TOPIC_HELP_BUTTON 31510
#define HELP_TOPIC_DLG_STATUS 31500

/* Icons and cursors. */
#define ICON_FRAME 5         /* the frame, the task bar, dialog title bars */
#define ICON_ABOUT 6         /* the about box */
#define ICON_FILE 7          /* documents in the shell */
#define ICON_DOCUMENT 8      /* the document windows */
#define CURSOR_LINE_MARGIN 55  /* over the line-number margin, line selections */
#define CURSOR_VERTICAL_TEXT 56  /* the text pointer in vertical writing */
#define CURSOR_SIZE_NS 57    /* sizing up and down */
#define CURSOR_SIZE_WE 58    /* sizing left and right */

/* 205, 207, 211, 212: find, replace, the replace question and replace-all
 * (search.rc).  The replace dialog shares the find dialog's field and boxes. */
#define DLG_FIND 205
#define IDC_FIND_TEXT 20500
#define IDC_FIND_CASE 20501
#define IDC_FIND_WORD 20502
#define IDC_FIND_UP 20503
#define IDC_FIND_STOPMARK 20504
#define IDC_FIND_EQUIV 20505
#define IDC_FIND_RESTORE 20511
#define IDC_FIND_INCREMENTAL 20512
#define IDC_FIND_TAKEIN 20530
#define DLG_REPLACE 207
#define IDC_REPLACE_TEXT 20705
#define IDC_REPLACE_GOBACK 20706
#define IDC_REPLACE_FROMTOP 20710
#define DLG_REPLACE_CONFIRM 211
#define IDC_CONFIRM_SKIP 21100
#define IDC_CONFIRM_ALL 21101
#define IDC_CONFIRM_ONE 21102
#define IDC_CONFIRM_COUNT 21103
#define IDC_CONFIRM_WHAT 21104
#define DLG_REPLACE_ALL 212
#define IDC_REPLACEALL_COUNT 21200
#define IDC_REPLACEALL_FAST 21201
/* 203, 204, 221: the open documents, the recent files, the document
 * information (doclist.rc). */
#define DLG_FILE_LIST 203
#define IDC_FILELIST_LIST 20300
#define IDC_FILELIST_HEADING 20301
#define IDC_FILELIST_INFO 20302
#define IDC_FILELIST_OPEN 20303
#define DLG_LAST_LIST 204
#define IDC_LASTLIST_LIST 20400
#define IDC_LASTLIST_OPEN_DIALOG 20401
#define IDC_LASTLIST_PREVIEW 20402
#define IDC_LASTLIST_SORT 20403
#define DLG_DOC_INFO 221
#define IDC_INFO_PATH 22100
#define IDC_INFO_TEXT 22101

/* 206: go to line (jump.rc). */
#define DLG_GOTO_LINE 206
#define IDC_GOTO_LOGICAL 20601
#define IDC_GOTO_PAGES 20602
#define IDC_GOTO_TEXT 20699

/* 213: the font dialog, and its kinds 296 (tool bar) and 297 (resident
 * list), which share 213's controls (font.rc). */
#define DLG_FONT 213
#define DLG_FONT_TOOLBAR 296
#define DLG_FONT_LIST 297
#define IDC_FONT_FACES 21300
#define IDC_FONT_SIZE 21301
#define IDC_FONT_SAMPLE 21302
#define IDC_FONT_SIZE_LABEL 21303
#define IDC_FONT_SIZE_TEXT 21304
#define IDC_FONT_VERTICAL 21305
#define IDC_FONT_PROPORTIONAL 21306

/* 215, 220: the jump list and the control-code list (marks.rc). */
#define DLG_JUMP_LIST 215
#define IDC_JUMP_LIST 21500
#define DLG_CONTROL_CODE 220
#define IDC_CONTROL_LIST 22000

/* 218, 219, 263: key macros (keymacro.rc). */
#define DLG_KEYMACRO_LOAD 218
#define IDC_KMLOAD_LIST 21800
#define IDC_KMLOAD_RUN 21801
#define IDC_KMLOAD_DELETE 21802
#define DLG_KEYMACRO_SAVE 219
#define IDC_KMSAVE_NAME 21900
#define IDC_KMSAVE_COMMENT 21901
#define IDC_KMSAVE_LIST 21902
#define DLG_KEYMACRO_COUNT 263
#define IDC_KMCOUNT_TEXT 26350

/* 237: the colour page (color.rc). */
#define DLG_COLOR_PAGE 237
#define IDC_COLOR_ROWS 23700
#define IDC_COLOR_FORE 23701
#define IDC_COLOR_BACK 23702
#define IDC_COLOR_SAMPLE 23703
#define IDC_COLOR_BACK_LABEL 23704
#define IDC_COLOR_RESET 23705
#define IDC_COLOR_FORE_CUSTOM 23706
#define IDC_COLOR_BACK_CUSTOM 23707
#define IDC_COLOR_BOLD 23708

/* 244, 245: the save page of the format settings and its store dialog
 * (formatset.rc). */
#define DLG_FORMAT_SAVE_PAGE 244
#define IDC_FMTSAVE_LIST 24400
#define IDC_FMTSAVE_STORE 24401
#define IDC_FMTSAVE_DELETE 24402
#define IDC_FMTSAVE_LOAD 24404
#define DLG_FORMAT_STORE 245
#define IDC_FMTSTORE_NUMBER 24500
#define IDC_FMTSTORE_COMMENT 24501
#define IDC_FMTSTORE_PATTERNS 24570

/* 250: the character classes of the width conversion (convert.rc). */
#define DLG_ZENHAN 250
#define IDC_ZENHAN_DIGIT 25001
#define IDC_ZENHAN_ALPHA 25002
#define IDC_ZENHAN_KIGOU 25003
#define IDC_ZENHAN_KANA 25004
#define IDC_ZENHAN_SPACE 25005

/* 266, 267: the macro list and a macro file's procedures (macro.rc). */
#define DLG_MACRO_LIST 266
#define IDC_MACLIST_LIST 26600
#define IDC_MACLIST_MAIN 26601
#define IDC_MACLIST_EDIT 26602
#define IDC_MACLIST_DOCUMENT 26603
#define DLG_MACRO_PROCS 267
#define IDC_MACPROC_LIST 26700
#define IDC_MACPROC_FILE 26701
#define IDC_MACPROC_INSERT 26702
/* 214, 265: the outline list and the user-string input (lists.rc). */
#define DLG_OUTLINE_LIST 214
#define IDC_OUTLINE_LIST 21400
#define IDC_OUTLINE_WHAT 21401
#define IDC_OUTLINE_COUNTS 21402
#define DLG_LIST_USER 265
#define IDC_LIST_USER_TEXT 26500

/* 216, 222, 279: the tag choice, the way back and the short-cut texts
 * (tags.rc). */
#define DLG_TAG_CHOICE 216
#define IDC_TAG_CHOICE_LIST 21600
#define DLG_TAG_BACK 222
#define IDC_TAG_BACK_LIST 22200
#define DLG_SHORT_TEXT 279
#define IDC_SHORT_TEXT_LIST 27900
/* 217, 277, 285 and the common dialog's "OpenPathDlg": opening and saving
 * files (file.rc). */
#define DLG_FILE_SELECT 217
#define IDC_FSEL_DIR 21700
#define IDC_FSEL_NAME 21701
#define IDC_FSEL_LIST 21702
#define IDC_FSEL_STATUS 21703
#define IDC_FSEL_TYPE 21704
#define IDC_FSEL_SORT 21705
#define IDC_FSEL_DETAIL 21706
#define IDC_FSEL_UNMARK 21707
#define IDC_FSEL_BINARY 21710
#define IDC_FSEL_BACKUP 21711
#define IDC_FSEL_CURRENT 21713
#define IDC_PATH_SWITCH 21714  /* also in "OpenPathDlg" */
#define IDC_FSEL_BSDIR 21715
#define IDC_PATH_FAVOURITE1 21731  /* "&1".."&0": 21731..21740, hidden */
#define IDC_PATH_FAVOURITE10 21740
#define IDC_FSEL_NETWORK 21741
#define IDC_FSEL_CODE 21742
#define IDC_FSEL_DIRFIRST 21743
#define IDC_FSEL_READONLY 21744
#define DLG_FILE_PREVIEW 277
#define IDC_PREVIEW_PATH 27700
#define IDC_PREVIEW_TEXT 27701
#define IDC_PREVIEW_DELETE 27702
#define IDC_PREVIEW_QUERY 27703
#define DLG_PATH_SWITCH 285
#define IDC_PSW_CURRENT 28500
#define IDC_PSW_LIST 28501
#define IDC_PSW_REGISTER 28502
#define IDC_PSW_DELETE 28503
#define OPEN_PATH_TEMPLATE "OpenPathDlg"

/* 225, 260, 281, 282, 283: the key list, the command list and the key
 * definition dialogs (keydef.rc). */
#define DLG_KEY_LIST 225
#define IDC_KEYLIST_LIST 22500
#define IDC_KEYLIST_FILE 22501
#define DLG_FUNC_LIST 260
#define IDC_FUNCLIST_LIST 26000
#define IDC_FUNCLIST_FILE 26001
#define IDC_FUNCLIST_KEYS 26002
#define IDC_FUNCLIST_TYPE 26003
#define IDC_FUNCLIST_HELP 26004
#define DLG_KEY_SET 281
#define IDC_KEYSET_LIST 28100
#define IDC_KEYSET_CHANGE 28101
#define IDC_KEYSET_ADD 28102
#define IDC_KEYSET_DELETE 28103
#define IDC_KEYSET_SAVE 28104
#define DLG_KEY_FUNCTION 282
#define IDC_KEYFN_CATEGORY 28200
#define IDC_KEYFN_COMMANDS 28201
#define IDC_KEYFN_BASIC 28202
#define IDC_KEYFN_TEXT 28203
#define IDC_KEYFN_KMFILE 28204
#define IDC_KEYFN_MACRO 28205
#define IDC_KEYFN_VALUE 28206
#define IDC_KEYFN_KEYCHANGE 28208
#define IDC_KEYFN_AFTER 28209
#define IDC_KEYFN_BOUND 28210
#define IDC_KEYFN_BEFORE 28213
#define IDC_KEYFN_BROWSE 28216
#define DLG_KEY_KEYS 283
#define IDC_KEYKEYS_CHARS 28300
#define IDC_KEYKEYS_SPECIAL 28301
#define IDC_KEYKEYS_CCTRL 28302
#define IDC_KEYKEYS_CSHIFT 28303
#define IDC_KEYKEYS_CMENU 28304
#define IDC_KEYKEYS_TEXT 28305
#define IDC_KEYKEYS_KCTRL 28306
#define IDC_KEYKEYS_KSHIFT 28307
#define IDC_KEYKEYS_KMENU 28308
#define IDC_KEYKEYS_LIST 28309
#define IDC_KEYKEYS_LABEL 28310

/* 226, 227: the tool-bar settings and one button (toolbar.rc). */
#define DLG_TOOLBAR_SET 226
#define IDC_TBSET_LIST 22600
#define IDC_TBSET_CHANGE 22601
#define IDC_TBSET_ADD 22602
#define IDC_TBSET_DELETE 22603
#define IDC_TBSET_UP 22604
#define IDC_TBSET_DOWN 22605
#define IDC_TBSET_SAVE 22606
#define DLG_TOOLBAR_BUTTON 227
#define IDC_TBBTN_FUNCTION 22700
#define IDC_TBBTN_TEXT_MODE 22701
#define IDC_TBBTN_LABEL 22702
#define IDC_TBBTN_ICON_MODE 22703
#define IDC_TBBTN_ICON 22704
#define IDC_TBBTN_TOOLTIP 22705

/* 228, 229, 264: external commands (extcmd.rc). */
#define DLG_EXEC_LIST 228
#define IDC_EXEC_LIST 22800
#define IDC_EXEC_RUN 22801
#define DLG_EXEC_SET 229
#define IDC_EXEC_COMMENT 22900
#define IDC_EXEC_COMMAND 22901
#define IDC_EXEC_DIR 22902
#define IDC_EXEC_CAPTURE 22903
#define IDC_EXEC_SAVE_NONE 22904
#define IDC_EXEC_SAVE_ALL 22905
#define IDC_EXEC_SAVE_CURRENT 22906
#define IDC_EXEC_SHELL 22907
#define DLG_EXEC_ARGS 264
#define IDC_EXEC_ARGS_SHOWN 26400
#define IDC_EXEC_ARGS_TEXT 26401
#define IDC_EXEC_ARGS_DIR 26402

/* 280: the user help text (help.rc). */
#define DLG_USER_HELP 280
#define IDC_USER_HELP_KEY 28000
#define IDC_USER_HELP_TEXT 28001

/* 261: the about box (about.rc). */
#define DLG_ABOUT 261
#define IDC_ABOUT_ICON 26100
#define IDC_ABOUT_SPARE 26101
#define IDC_ABOUT_MEMORY 26102
#define IDC_ABOUT_FREE 26105
#define IDC_ABOUT_VERSION 26107
#define IDC_ABOUT_LIBRARIES 26108

/* (4) Every dialog with a template, with the controls the code reaches in it
 * (a control listed here must exist in the template; the resource test walks
 * this list).  X(dialog, controls...). */
#define DIALOG_IDS(X)                                                               \
  X(DLG_FIND, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_FIND_TEXT, IDC_FIND_CASE, IDC_FIND_WORD,   \
    IDC_FIND_UP, IDC_FIND_STOPMARK, IDC_FIND_EQUIV, IDC_FIND_RESTORE,                    \
    IDC_FIND_INCREMENTAL, IDC_FIND_TAKEIN)                                               \
  X(DLG_REPLACE, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_FIND_TEXT, IDC_REPLACE_TEXT,            \
    IDC_FIND_CASE, IDC_FIND_WORD, IDC_FIND_STOPMARK, IDC_REPLACE_FROMTOP,                \
    IDC_REPLACE_GOBACK, IDC_FIND_EQUIV, IDC_FIND_RESTORE, IDC_FIND_TAKEIN)               \
  X(DLG_REPLACE_CONFIRM, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_CONFIRM_SKIP, IDC_CONFIRM_ALL,  \
    IDC_CONFIRM_ONE, IDC_CONFIRM_COUNT, IDC_CONFIRM_WHAT)                                \
  X(DLG_REPLACE_ALL, IDCANCEL, IDC_REPLACEALL_COUNT, IDC_REPLACEALL_FAST)                  \
  X(DLG_FILE_LIST, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_FILELIST_LIST, IDC_FILELIST_HEADING,  \
    IDC_FILELIST_INFO, IDC_FILELIST_OPEN)                                           \
  X(DLG_LAST_LIST, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_LASTLIST_LIST,                     \
    IDC_LASTLIST_OPEN_DIALOG, IDC_LASTLIST_PREVIEW, IDC_LASTLIST_SORT)              \
  X(DLG_DOC_INFO, IDOK, IDC_DLG_HELP, IDC_INFO_PATH, IDC_INFO_TEXT)                     \
  X(DLG_GOTO_LINE, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_GOTO_TEXT, IDC_GOTO_LOGICAL,       \
    IDC_GOTO_PAGES)                                                                 \
  X(DLG_FONT, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_FONT_FACES, IDC_FONT_SIZE,              \
    IDC_FONT_SAMPLE, IDC_FONT_SIZE_LABEL, IDC_FONT_SIZE_TEXT, IDC_FONT_VERTICAL,    \
    IDC_FONT_PROPORTIONAL)                                                          \
  X(DLG_FONT_TOOLBAR, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_FONT_FACES, IDC_FONT_SIZE,      \
    IDC_FONT_SAMPLE, IDC_FONT_SIZE_TEXT, IDC_FONT_VERTICAL, IDC_FONT_PROPORTIONAL)  \
  X(DLG_FONT_LIST, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_FONT_FACES, IDC_FONT_SIZE,         \
    IDC_FONT_SAMPLE, IDC_FONT_SIZE_TEXT, IDC_FONT_VERTICAL, IDC_FONT_PROPORTIONAL)  \
  X(DLG_JUMP_LIST, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_JUMP_LIST)                         \
  X(DLG_CONTROL_CODE, IDOK, IDCANCEL, IDC_CONTROL_LIST)                                \
  X(DLG_KEYMACRO_LOAD, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_KMLOAD_LIST, IDC_KMLOAD_RUN,   \
    IDC_KMLOAD_DELETE)                                                              \
  X(DLG_KEYMACRO_SAVE, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_KMSAVE_NAME,                   \
    IDC_KMSAVE_COMMENT, IDC_KMSAVE_LIST, IDC_DLG_STATUS)                            \
  X(DLG_KEYMACRO_COUNT, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_KMCOUNT_TEXT)                 \
  X(DLG_COLOR_PAGE, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_COLOR_ROWS, IDC_COLOR_FORE,       \
    IDC_COLOR_BACK, IDC_COLOR_SAMPLE, IDC_COLOR_BACK_LABEL, IDC_COLOR_RESET,        \
    IDC_COLOR_FORE_CUSTOM, IDC_COLOR_BACK_CUSTOM, IDC_COLOR_BOLD)                   \
  X(DLG_FORMAT_SAVE_PAGE, IDCANCEL, IDC_DLG_HELP, IDC_FMTSAVE_LIST, IDC_FMTSAVE_STORE,  \
    IDC_FMTSAVE_DELETE, IDC_FMTSAVE_LOAD)                                           \
  X(DLG_FORMAT_STORE, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_FMTSTORE_NUMBER,                \
    IDC_FMTSTORE_COMMENT, IDC_FMTSTORE_PATTERNS)                                    \
  X(DLG_ZENHAN, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_ZENHAN_DIGIT, IDC_ZENHAN_ALPHA,       \
    IDC_ZENHAN_KIGOU, IDC_ZENHAN_KANA, IDC_ZENHAN_SPACE)                            \
  X(DLG_MACRO_LIST, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_MACLIST_LIST, IDC_MACLIST_MAIN,   \
    IDC_MACLIST_EDIT, IDC_MACLIST_DOCUMENT)                                         \
  X(DLG_MACRO_PROCS, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_MACPROC_LIST, IDC_MACPROC_FILE,  \
    IDC_MACPROC_INSERT)                                                               \
  X(DLG_OUTLINE_LIST, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_OUTLINE_LIST, IDC_OUTLINE_WHAT,  \
    IDC_OUTLINE_COUNTS)                                                             \
  X(DLG_LIST_USER, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_LIST_USER_TEXT)                    \
  X(DLG_TAG_CHOICE, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_TAG_CHOICE_LIST)                  \
  X(DLG_TAG_BACK, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_TAG_BACK_LIST)                      \
  X(DLG_SHORT_TEXT, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_SHORT_TEXT_LIST)                \
  X(DLG_FILE_SELECT, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_DLG_STATUS, IDC_FSEL_DIR,        \
    IDC_FSEL_NAME, IDC_FSEL_LIST, IDC_FSEL_STATUS, IDC_FSEL_TYPE, IDC_FSEL_SORT,    \
    IDC_FSEL_DETAIL, IDC_FSEL_UNMARK, IDC_FSEL_BINARY, IDC_FSEL_BACKUP,             \
    IDC_FSEL_CURRENT, IDC_PATH_SWITCH, IDC_FSEL_BSDIR, IDC_PATH_FAVOURITE1,         \
    IDC_PATH_FAVOURITE10, IDC_FSEL_CODE, IDC_FSEL_DIRFIRST, IDC_FSEL_READONLY)      \
  X(DLG_FILE_PREVIEW, IDCANCEL, IDC_DLG_HELP, IDC_PREVIEW_PATH, IDC_PREVIEW_TEXT,       \
    IDC_PREVIEW_DELETE, IDC_PREVIEW_QUERY)                                          \
  X(DLG_PATH_SWITCH, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_PSW_CURRENT, IDC_PSW_LIST,       \
    IDC_PSW_REGISTER, IDC_PSW_DELETE)                                                 \
  X(DLG_TOOLBAR_SET, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_DLG_STATUS, IDC_TBSET_LIST,      \
    IDC_TBSET_CHANGE, IDC_TBSET_ADD, IDC_TBSET_DELETE, IDC_TBSET_UP, IDC_TBSET_DOWN,  \
    IDC_TBSET_SAVE)                                                                 \
  X(DLG_TOOLBAR_BUTTON, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_TBBTN_FUNCTION,               \
    IDC_TBBTN_TEXT_MODE, IDC_TBBTN_LABEL, IDC_TBBTN_ICON_MODE, IDC_TBBTN_ICON,      \
    IDC_TBBTN_TOOLTIP)                                                               \
  X(DLG_EXEC_LIST, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_EXEC_LIST, IDC_EXEC_RUN)          \
  X(DLG_EXEC_SET, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_EXEC_COMMENT, IDC_EXEC_COMMAND,    \
    IDC_EXEC_DIR, IDC_EXEC_CAPTURE, IDC_EXEC_SAVE_NONE, IDC_EXEC_SAVE_ALL,          \
    IDC_EXEC_SAVE_CURRENT, IDC_EXEC_SHELL)                                          \
  X(DLG_EXEC_ARGS, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_EXEC_ARGS_SHOWN,                  \
    IDC_EXEC_ARGS_TEXT, IDC_EXEC_ARGS_DIR)                                          \
  X(DLG_ABOUT, IDOK, IDC_ABOUT_ICON, IDC_ABOUT_SPARE, IDC_ABOUT_MEMORY, IDC_ABOUT_FREE, \
    IDC_ABOUT_VERSION, IDC_ABOUT_LIBRARIES)                                         \
  X(DLG_USER_HELP, IDOK, IDC_USER_HELP_KEY, IDC_USER_HELP_TEXT)                        \
  X(DLG_KEY_LIST, IDCANCEL, IDC_DLG_HELP, IDC_KEYLIST_LIST, IDC_KEYLIST_FILE)           \
  X(DLG_FUNC_LIST, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_FUNCLIST_LIST, IDC_FUNCLIST_FILE,  \
    IDC_FUNCLIST_KEYS, IDC_FUNCLIST_TYPE, IDC_FUNCLIST_HELP)                        \
  X(DLG_KEY_SET, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_DLG_STATUS, IDC_KEYSET_LIST,         \
    IDC_KEYSET_CHANGE, IDC_KEYSET_ADD, IDC_KEYSET_DELETE, IDC_KEYSET_SAVE)          \
  X(DLG_KEY_FUNCTION, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_DLG_STATUS, IDC_KEYFN_CATEGORY, \
    IDC_KEYFN_COMMANDS, IDC_KEYFN_BASIC, IDC_KEYFN_TEXT, IDC_KEYFN_KMFILE,          \
    IDC_KEYFN_MACRO, IDC_KEYFN_VALUE, IDC_KEYFN_KEYCHANGE, IDC_KEYFN_AFTER,         \
    IDC_KEYFN_BOUND, IDC_KEYFN_BEFORE, IDC_KEYFN_BROWSE)                            \
  X(DLG_KEY_KEYS, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_DLG_STATUS, IDC_KEYKEYS_CHARS,      \
    IDC_KEYKEYS_SPECIAL, IDC_KEYKEYS_CCTRL, IDC_KEYKEYS_CSHIFT, IDC_KEYKEYS_CMENU,  \
    IDC_KEYKEYS_TEXT, IDC_KEYKEYS_KCTRL, IDC_KEYKEYS_KSHIFT, IDC_KEYKEYS_KMENU,     \
    IDC_KEYKEYS_LIST, IDC_KEYKEYS_LABEL)

#define ICON_IDS(X) X(ICON_FRAME) X(ICON_ABOUT) X(ICON_FILE) X(ICON_DOCUMENT)
#define CURSOR_IDS(X) \
  X(CURSOR_LINE_MARGIN) X(CURSOR_VERTICAL_TEXT) X(CURSOR_SIZE_NS) X(CURSOR_SIZE_WE)

#endif
