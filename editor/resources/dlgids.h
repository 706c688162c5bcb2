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

/* 208, 209: the format and editor-wide settings hosts; 240-243, 246-249,
 * 289: the format pages; 290: the line-break characters (settings.rc).  The
 * page controls are named by their page's letter in the host's list. */
#define DLG_SETTINGS_FORMAT 208
#define IDC_SETTINGS_LIST 20801   /* also 209's list */
#define IDC_SETTINGS_FORMAT_NAME 20802
#define DLG_SETTINGS_ALL 209
#define DLG_FMT_DISPLAY 240
#define IDC_FMTP_TAB 24000
#define IDC_FMTP_RETURN 24001
#define IDC_FMTP_FOLD 24002
#define IDC_FMTP_NUMBER 24003
#define IDC_FMTP_EOF 24004
#define IDC_FMTP_STATUSLINE 24010
#define IDC_FMTP_VSCROLL 24011
#define IDC_FMTP_HSCROLL 24012
#define IDC_FMTP_UNDEREOF 24016
#define IDC_FMTP_MODIFY 24017
#define IDC_FMTP_RULER 24020
#define IDC_FMTP_PAGE 24021
#define IDC_FMTP_INTERLINE 24023
#define IDC_FMTP_FONT 24024
#define IDC_FMTP_FONTNAME 24025
#define IDC_FMTP_FONTSIZE 24026
#define IDC_FMTP_WIDTHRULE 24027
#define IDC_FMTP_ZENSPACE 24028
#define IDC_FMTP_VERTRULE 24029
#define IDC_FMTP_PAGELINE 24050
#define IDC_FMTP_VERTKETA 24051
#define IDC_FMTP_XDOTSPACE 24052
#define DLG_FMT_EDIT 241
#define IDC_FMTE_TAB4 24106
#define IDC_FMTE_TAB8 24107
#define IDC_FMTE_LINES 24108
#define IDC_FMTE_ROWS 24109
#define IDC_FMTE_INDENT1 24113
#define IDC_FMTE_INDENT2 24114
#define IDC_FMTE_INDENT0 24115
#define IDC_FMTE_FREECURSOR 24118
#define IDC_FMTE_COLUMNSCR 24120
#define IDC_FMTE_INDENTZEN 24121
#define IDC_FMTE_FREECURSORZEN 24122
#define IDC_FMTE_WIDTH 24150
#define DLG_FMT_DICTIONARY 242
#define IDC_FMTZ_USE 24200
#define IDC_FMTZ_DIC1 24201
#define IDC_FMTZ_DIC5 24205
#define DLG_FMT_LANGUAGE 243
#define IDC_FMTT_TEXT 24300
#define IDC_FMTT_C 24301
#define IDC_FMTT_ASM 24302
#define IDC_FMTT_KEYWORD 24303
#define IDC_FMTT_STRING 24304
#define IDC_FMTT_COMMENT 24305
#define IDC_FMTT_HELP 24312
#define IDC_FMTT_MACRO 24313
#define IDC_FMTT_NIFTY 24314
#define IDC_FMTT_KEYFILES 24315
#define IDC_FMTT_INI 24316
#define IDC_FMTT_PCVAN 24317
#define IDC_FMTT_MAIL 24318
#define DLG_FMT_HELP 246
#define IDC_FMTH_FILE1 24670
#define IDC_FMTH_FILE5 24674
#define DLG_FMT_SAVECHANGE 247
#define IDC_FMTC_QUERY 24700
#define IDC_FMTC_NONE 24701
#define IDC_FMTC_SPTOTAB 24702
#define IDC_FMTC_TABTOSP 24703
#define IDC_FMTC_DELSP 24704
#define IDC_FMTC_DELZSP 24705
#define IDC_FMTC_DELTAB 24706
#define IDC_FMTC_NOLOAD 24707
#define DLG_FMT_IME 248
#define IDC_FMTI_KEEP 24800
#define IDC_FMTI_OFF 24801
#define IDC_FMTI_ON 24802
#define DLG_FMT_CAPTION 249
#define IDC_FMTM_TEXT1 24900
#define IDC_FMTM_TEXT5 24904
#define IDC_FMTM_SHOW 24905
#define IDC_FMTM_SAMPLE1 24910
#define IDC_FMTM_SAMPLE5 24914
#define IDC_FMTM_IGNORESP 24915
#define DLG_FMT_KINSOKU 289
#define IDC_FMTK_TOP 28900
#define IDC_FMTK_BOTTOM 28903
#define IDC_FMTK_RETURN 28906
#define IDC_FMTK_TOPCHARS 28907
#define IDC_FMTK_BOTTOMCHARS 28908
#define IDC_FMTK_CHARS 28909
#define IDC_FMTK_WORDWRAP 28910
#define IDC_FMTK_TOPCOUNT 28950
#define IDC_FMTK_BOTTOMCOUNT 28951
#define DLG_KINSOKU_CHARS 290
#define IDC_KINCH_TOP 29000
#define IDC_KINCH_BOTTOM 29001
/* 298: the dictionary look-up */
#define DLG_DICTIONARY 298
#define IDC_DIC_WORD 29800
#define IDC_DIC_RESULT 29801
#define IDC_DIC_FUZZY 29802
#define IDC_DIC_IDIOM 29803

/* 295: the resident list's preview (modeless; the preview's control ids) */
#define DLG_RESIDENT_PREVIEW 295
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
  X(DLG_SETTINGS_FORMAT, IDOK, IDCANCEL, IDC_DLG_STATUS, IDC_SETTINGS_LIST,            \
    IDC_SETTINGS_FORMAT_NAME)                                                       \
  X(DLG_SETTINGS_ALL, IDOK, IDCANCEL, IDC_DLG_STATUS, IDC_SETTINGS_LIST)                \
  X(DLG_FMT_DISPLAY, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_FMTP_TAB, IDC_FMTP_NUMBER,       \
    IDC_FMTP_PAGE, IDC_FMTP_INTERLINE, IDC_FMTP_FONT, IDC_FMTP_FONTNAME,            \
    IDC_FMTP_FONTSIZE, IDC_FMTP_VERTRULE, IDC_FMTP_PAGELINE, IDC_FMTP_VERTKETA,     \
    IDC_FMTP_XDOTSPACE)                                                             \
  X(DLG_FMT_EDIT, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_FMTE_TAB4, IDC_FMTE_TAB8,           \
    IDC_FMTE_LINES, IDC_FMTE_INDENT0, IDC_FMTE_COLUMNSCR, IDC_FMTE_INDENTZEN,       \
    IDC_FMTE_WIDTH)                                                                 \
  X(DLG_FMT_DICTIONARY, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_FMTZ_USE, IDC_FMTZ_DIC1,      \
    IDC_FMTZ_DIC5)                                                                  \
  X(DLG_FMT_LANGUAGE, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_FMTT_TEXT, IDC_FMTT_C,          \
    IDC_FMTT_MACRO, IDC_FMTT_KEYWORD, IDC_FMTT_STRING, IDC_FMTT_COMMENT,            \
    IDC_FMTT_KEYFILES)                                                              \
  X(DLG_FMT_HELP, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_FMTH_FILE1, IDC_FMTH_FILE5)         \
  X(DLG_FMT_SAVECHANGE, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_FMTC_QUERY, IDC_FMTC_NONE,    \
    IDC_FMTC_TABTOSP, IDC_FMTC_NOLOAD)                                              \
  X(DLG_FMT_IME, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_FMTI_KEEP, IDC_FMTI_OFF, IDC_FMTI_ON) \
  X(DLG_FMT_CAPTION, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_FMTM_TEXT1, IDC_FMTM_TEXT5,      \
    IDC_FMTM_SHOW, IDC_FMTM_SAMPLE1, IDC_FMTM_SAMPLE5, IDC_FMTM_IGNORESP)           \
  X(DLG_FMT_KINSOKU, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_FMTK_TOP, IDC_FMTK_TOPCHARS,     \
    IDC_FMTK_BOTTOMCHARS, IDC_FMTK_CHARS, IDC_FMTK_TOPCOUNT, IDC_FMTK_BOTTOMCOUNT)  \
  X(DLG_KINSOKU_CHARS, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_KINCH_TOP, IDC_KINCH_BOTTOM)   \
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
  X(DLG_RESIDENT_PREVIEW, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_PREVIEW_PATH, IDC_PREVIEW_TEXT, \
    IDC_PREVIEW_DELETE, IDC_PREVIEW_QUERY)                                          \
  X(DLG_DICTIONARY, IDOK, IDCANCEL, IDC_DLG_HELP, IDC_DIC_WORD, IDC_DIC_RESULT, IDC_DIC_FUZZY, \
    IDC_DIC_IDIOM)                                                                  \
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
  X(DLG_USER_HELP, IDOK, IDC_USER_HELP_KEY, IDC_USER_HELP_TEXT)

#define ICON_IDS(X) X(ICON_FRAME) X(ICON_ABOUT) X(ICON_FILE) X(ICON_DOCUMENT)
#define CURSOR_IDS(X) \
  X(CURSOR_LINE_MARGIN) X(CURSOR_VERTICAL_TEXT) X(CURSOR_SIZE_NS) X(CURSOR_SIZE_WE)

#endif
