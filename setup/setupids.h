// setupids -- the ids of the installer's resources: dialogs, controls and the
// stored default definition files.  The rc file and the C++ side share them.
#ifndef BV_SETUP_SETUPIDS_H
#define BV_SETUP_SETUPIDS_H

// Dialogs: the uninstall dialog, the wizard's frame ("InstallBV") and pages.
#define IDD_UNINSTALL 3
#define IDD_PAGE0 1000
#define IDD_PAGE1 1001
#define IDD_PAGE2 1002
#define IDD_PAGE3 1003
#define IDD_PAGE4 1004
#define IDD_PAGE5 1005
#define IDD_PAGE6 1006
#define SETUP_PAGES 7

#define IDI_SETUP 1

// The default definition files, stored as they are written: the profile,
// the format settings, and the texts a key-definition file is joined from
// (a key layout, a tool-bar text, a status-bar text).
#define IDR_DEFAULT_PROFILE 102
#define IDR_DEFAULT_FORMAT 103
#define IDR_LAYOUT_DOS 110
#define IDR_LAYOUT_WIN 111
#define IDR_LAYOUT_AUTHOR_555 112
#define IDR_LAYOUT_AUTHOR_444 113
#define IDR_TOOLBAR_ICONS 114
#define IDR_TOOLBAR_TEXT 115
#define IDR_STATUS_555 116
#define IDR_STATUS_444 117

// Page controls (every page: Next, Back, Cancel).
#define IDC_NEXT 2000
#define IDC_BACK 2001
#define IDC_CANCEL_PAGE 2
#define IDC_SUMMARY 2002       // page 6: the summary text
#define IDC_INPLACE 2003       // page 1: install in place
#define IDC_COPYTO 2004        // page 1: copy to another folder
#define IDC_FOLDER 2005        // page 1: the folder
#define IDC_GREETING 2006      // page 0
#define IDC_FORCE 2007         // page 0: forced reinstall
#define IDC_SETTINGSONLY 2008  // page 0: settings only
#define IDC_REINSTALL_NOTE 2009
#define IDC_CONTEXTMENU 2010   // page 4
#define IDC_DESKTOP 2011
#define IDC_NOTE_SENDTO 2012
#define IDC_NOTE_CONTEXT 2013
#define IDC_NOTE_DESKTOP 2014
#define IDC_BROWSE 2015        // page 1
#define IDC_TOOL_ICONS 2016    // page 2
#define IDC_TOOL_TEXT 2017
#define IDC_LAYOUT_DOS 100     // page 2: key layouts
#define IDC_LAYOUT_WIN 101
#define IDC_LAYOUT_AUTHOR 102
#define IDC_BACK_WHITE 300     // page 3
#define IDC_BACK_BLACK 301
#define IDC_DISPLAY_SIMPLE 400
#define IDC_DISPLAY_RICH 401
#define IDC_FKEYS_555 450      // page 2
#define IDC_FKEYS_444 451
#define IDC_EXTENSIONS 460     // page 5
#define IDC_STARTMENU 500      // page 4
#define IDC_SENDTO 510

// The uninstall dialog.
#define IDC_UNINSTALL_HELP 600
#define IDC_HELPLINE 550

// Posted by the last page to the frame: start the installation.
#define WM_SETUP_START 2025

#endif
