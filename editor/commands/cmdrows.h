// cmdrows -- the rows of the command table, one line each, in table order.
//
// The order is an interface: key bindings, the name index and the command
// dialogs hold row numbers, so a row is never moved, inserted or removed.
// Expand CMDROW to get what you need (the table in cmdtab.cpp, the row and id
// enumerations in commands.h).
//
// Columns: name, id (odd, 1001..2731; also the menu and WM_COMMAND id),
// flags (category bits & 0xF0FF, 0x100 runs without a document,
// 0x200 changes the text, 0x400 records its own key-macro step), label (at
// most 6 bytes, for function-key buttons), description (tooltips and lists;
// an empty one keeps the command disabled).  The comment is the row number.
//
// No include guard: each includer defines CMDROW and includes it again.
  CMDROW(BlockBoxEdit,        1117, 0x0110, "      ", "箱型ブロックの編集")  /*   0 */
  CMDROW(BlockBoxPaste,       1113, 0x0210, "箱貼付", "箱型ブロックを貼り付け")  /*   1 */
  CMDROW(BlockBoxPaste2,      1115, 0x0210, "箱行貼", "箱型ブロックを行として貼り付け")  /*   2 */
  CMDROW(BlockBoxSelect,      1111, 0x0010, "箱選択", "箱型ブロックの選択を開始")  /*   3 */
  CMDROW(BlockClipboardCopy,  1135, 0x0010, "C ｺﾋﾟｰ", "ブロックをクリップボードへコピー")  /*   4 */
  CMDROW(BlockClipboardCut,   1133, 0x0010, "C 切取", "ブロックをクリップボードへ切り取り")  /*   5 */
  CMDROW(BlockClipboardPaste, 1137, 0x0210, "C 貼付", "クリップボードから貼り付け")  /*   6 */
  CMDROW(BlockCopy,           1105, 0x0010, "コピー", "ブロックをコピー")  /*   7 */
  CMDROW(BlockCopyAppend,     1123, 0x0010, "追ｺﾋﾟｰ", "ブロックをバッファに追加コピー")  /*   8 */
  CMDROW(BlockCut,            1103, 0x0010, "切取り", "ブロックを切り取り")  /*   9 */
  CMDROW(BlockCutAppend,      1121, 0x0010, "追切取", "ブロックをバッファに追加切り取り")  /*  10 */
  CMDROW(BlockDelete,         1139, 0x0010, " 削除",  "ブロックを削除")  /*  11 */
  CMDROW(BlockEdit,           1109, 0x0110, "      ", "ブロックの編集")  /*  12 */
  CMDROW(BlockIndent,         1129, 0x0010, "indent", "ブロックを字下げ")  /*  13 */
  CMDROW(BlockModeChange,     1141, 0x0010, "BlkChg", "ブロックの種類を切り換え")  /*  14 */
  CMDROW(BlockPaste,          1107, 0x0210, "貼付",   "バッファから貼り付け")  /*  15 */
  CMDROW(BlockSelect,         1101, 0x0010, "選択",   "ブロックの選択を開始")  /*  16 */
  CMDROW(BlockSelectAll,      1143, 0x0010, "全選択", "文書全体を選択")  /*  17 */
  CMDROW(BlockSelectEnd,      1147, 0x0010, "      ", "ブロックの終わりを指定")  /*  18 */
  CMDROW(BlockSelectStart,    1145, 0x0010, "      ", "ブロックの始めを指定")  /*  19 */
  CMDROW(BlockToCapital,      1125, 0x0010, "小→大",  "ブロックの英小文字を大文字に変換")  /*  20 */
  CMDROW(BlockToHankaku,      1151, 0x0010, "全→半",  "ブロックの全角文字を半角に変換")  /*  21 */
  CMDROW(BlockToHiragana,     1157, 0x0010, "ア→あ",  "ブロックのカタカナをひらがなに変換")  /*  22 */
  CMDROW(BlockToKatakana,     1155, 0x0010, "あ→ア",  "ブロックのひらがなをカタカナに変換")  /*  23 */
  CMDROW(BlockToSmall,        1127, 0x0010, "大→小",  "ブロックの英大文字を小文字に変換")  /*  24 */
  CMDROW(BlockToSpace,        1161, 0x0010, "tab>sp", "ブロックのタブを空白に変換")  /*  25 */
  CMDROW(BlockToTab,          1159, 0x0010, "sp>tab", "ブロックの空白をタブに変換")  /*  26 */
  CMDROW(BlockToZenkaku,      1149, 0x0010, "半→全",  "ブロックの半角文字を全角に変換")  /*  27 */
  CMDROW(BlockToZenHan,       1153, 0x0110, "全半変", "ブロックの全角半角変換")  /*  28 */
  CMDROW(BlockUnindent,       1131, 0x0010, "Un ind", "ブロックの字下げを戻す")  /*  29 */
  CMDROW(CharChangeAlpha,     2007, 0x0240, "大<>小", "カーソル位置の英字の大文字小文字を反転")  /*  30 */
  CMDROW(CharChangeJisToSjis, 2013, 0x0240, "J->SJ",  "カーソル位置のＪＩＳコードを文字に変換")  /*  31 */
  CMDROW(CharControl,         2009, 0x0640, "CTRL",   "コントロール文字を入力")  /*  32 */
  CMDROW(CharDate,            2001, 0x0240, "日付",   "今日の日付を入力")  /*  33 */
  CMDROW(CharLine,            2011, 0x0240, "1Lcopy", "上の行をカーソル位置に複写")  /*  34 */
  CMDROW(CharMerge,           2025, 0x0240, "全角結", "半角２文字を全角１文字に結合")  /*  35 */
  CMDROW(CharPReturn,         2029, 0x0240, "疑似CR", "疑似改行を入力")  /*  36 */
  CMDROW(CharReturn,          2027, 0x0240, "改行",   "改行")  /*  37 */
  CMDROW(CharReturn2,         2031, 0x0240, "改行",   "改行（字下げなし）")  /*  38 */
  CMDROW(CharRuleDown,        2021, 0x0240, "罫線↓",  "罫線を下へ引く")  /*  39 */
  CMDROW(CharRuleLeft,        2017, 0x0240, "罫線←",  "罫線を左へ引く")  /*  40 */
  CMDROW(CharRuleRight,       2015, 0x0240, "罫線→",  "罫線を右へ引く")  /*  41 */
  CMDROW(CharRuleUp,          2019, 0x0240, "罫線↑",  "罫線を上へ引く")  /*  42 */
  CMDROW(CharShort1,          2033, 0x0640, "短縮1",  "短縮入力１")  /*  43 */
  CMDROW(CharShort2,          2035, 0x0640, "短縮2",  "短縮入力２")  /*  44 */
  CMDROW(CharShort3,          2037, 0x0640, "短縮3",  "短縮入力３")  /*  45 */
  CMDROW(CharSplit,           2023, 0x0240, "全角分", "全角１文字を半角２文字に分割")  /*  46 */
  CMDROW(CharTab,             2005, 0x0240, "タブ",   "タブを入力")  /*  47 */
  CMDROW(CharTime,            2003, 0x0240, "時間",   "現在の時刻を入力")  /*  48 */
  CMDROW(Delete1LineEdit,     1119, 0x0102, "      ", "１行削除の編集")  /*  49 */
  CMDROW(DeleteBack,          1201, 0x0202, "BackSp", "カーソルの前の１文字を削除")  /*  50 */
  CMDROW(DeleteChar,          1203, 0x0202, "Del 1",  "カーソル位置の１文字を削除")  /*  51 */
  CMDROW(DeleteEndLine,       1207, 0x0202, "Del 右", "カーソルから行末までを削除")  /*  52 */
  CMDROW(DeleteEndLineCr,     1219, 0x0202, "Del 後", "カーソルから改行までを削除")  /*  53 */
  CMDROW(DeleteLine,          1209, 0x0202, "Del 行", "カーソル行を削除")  /*  54 */
  CMDROW(DeleteLinePop,       1213, 0x0202, "      ", "削除した行を戻す")  /*  55 */
  CMDROW(DeleteLinePopPush,   1215, 0x0202, "      ", "削除した行を戻し、再びバッファに積む")  /*  56 */
  CMDROW(DeleteStartLine,     1205, 0x0202, "Del 左", "行頭からカーソルまでを削除")  /*  57 */
  CMDROW(DeleteWord,          1211, 0x0202, "Del 単", "カーソル位置の単語を削除")  /*  58 */
  CMDROW(DeleteWordLeft,      1217, 0x0202, "DelL単", "カーソルの前の単語を削除")  /*  59 */
  CMDROW(Dictionary,          2719, 0x0100, "辞書引", "辞書を引く")  /*  60 */
  CMDROW(DictionaryOnCursor,  2723, 0x0000, "辞書引", "カーソル位置の単語で辞書を引く")  /*  61 */
  CMDROW(Dummy,               2501, 0x0100, "",       "何もしない")  /*  62 */
  CMDROW(Dummy2,              2503, 0x0100, "",       "ピッ")  /*  63 */
  CMDROW(ExecCommand1,        2445, 0x1100, "ｺﾏﾝﾄﾞ1", "外部コマンド１を実行")  /*  64 */
  CMDROW(ExecCommand10,       2463, 0x1100, "ｺﾏﾝﾄﾞ0", "外部コマンド１０を実行")  /*  65 */
  CMDROW(ExecCommand2,        2447, 0x1100, "ｺﾏﾝﾄﾞ2", "外部コマンド２を実行")  /*  66 */
  CMDROW(ExecCommand3,        2449, 0x1100, "ｺﾏﾝﾄﾞ3", "外部コマンド３を実行")  /*  67 */
  CMDROW(ExecCommand4,        2451, 0x1100, "ｺﾏﾝﾄﾞ4", "外部コマンド４を実行")  /*  68 */
  CMDROW(ExecCommand5,        2453, 0x1100, "ｺﾏﾝﾄﾞ5", "外部コマンド５を実行")  /*  69 */
  CMDROW(ExecCommand6,        2455, 0x1100, "ｺﾏﾝﾄﾞ6", "外部コマンド６を実行")  /*  70 */
  CMDROW(ExecCommand7,        2457, 0x1100, "ｺﾏﾝﾄﾞ7", "外部コマンド７を実行")  /*  71 */
  CMDROW(ExecCommand8,        2459, 0x1100, "ｺﾏﾝﾄﾞ8", "外部コマンド８を実行")  /*  72 */
  CMDROW(ExecCommand9,        2461, 0x1100, "ｺﾏﾝﾄﾞ9", "外部コマンド９を実行")  /*  73 */
  CMDROW(ExecCommandGetDos,   2465, 0x1100, "RELCAP", "ＤＯＳコマンドの出力を取り込む")  /*  74 */
  CMDROW(ExecCommandSet,      2467, 0x1100, "ｺﾏﾝﾄﾞ",  "外部コマンドの設定")  /*  75 */
  CMDROW(ExecFileManager,     2443, 0x1100, "WFILE",  "ファイルマネージャを起動")  /*  76 */
  CMDROW(FileAllSave,         1013, 0x0004, "全保存", "変更された文書をすべて保存")  /*  77 */
  CMDROW(FileAllSaveEnd,      1021, 0x0004, "全保終", "すべて保存して終了")  /*  78 */
  CMDROW(FileAppend,          1031, 0x0004, "file追", "ファイルを挿入")  /*  79 */
  CMDROW(FileBackup,          1023, 0x0004, "Backup", "バックアップを作成")  /*  80 */
  CMDROW(FileBackupAll,       1025, 0x0004, "AllBup", "すべての文書のバックアップを作成")  /*  81 */
  CMDROW(FileClose,           1011, 0x0404, "閉じる", "文書を閉じる")  /*  82 */
  CMDROW(FileLastList,        1017, 0x0104, "履歴",   "最近使ったファイルの一覧")  /*  83 */
  CMDROW(FileList,            1019, 0x0104, "一覧",   "開いている文書の一覧")  /*  84 */
  CMDROW(FileNew,             1027, 0x0104, "新規",   "新しい文書を作成")  /*  85 */
  CMDROW(FileOpen,            1001, 0x0504, "開く",   "ファイルを開く")  /*  86 */
  CMDROW(FileOriginal,        1015, 0x0404, "やり直", "ファイルを読み直す")  /*  87 */
  CMDROW(FilePrint,           1029, 0x0004, "印刷",   "印刷")  /*  88 */
  CMDROW(FileBVEnd,           1007, 0x0104, "終了",   "ＢＶを終了")  /*  89 */
  CMDROW(FileSave,            1003, 0x0004, "保存",   "上書き保存")  /*  90 */
  CMDROW(FileSaveAs,          1005, 0x0404, "別保存", "名前を付けて保存")  /*  91 */
  CMDROW(FileSaveQuit,        1009, 0x0004, "保存終", "保存して閉じる")  /*  92 */
  CMDROW(Font,                2705, 0x0480, "ﾌｫﾝﾄ",   "フォントを選択")  /*  93 */
  CMDROW(Help,                2431, 0x2100, "ヘルプ", "ヘルプ")  /*  94 */
  CMDROW(Help1,               2401, 0x2000, "ﾍﾙﾌﾟ1",  "文書のヘルプ１")  /*  95 */
  CMDROW(Help2,               2403, 0x2000, "ﾍﾙﾌﾟ2",  "文書のヘルプ２")  /*  96 */
  CMDROW(Help3,               2405, 0x2000, "ﾍﾙﾌﾟ3",  "文書のヘルプ３")  /*  97 */
  CMDROW(Help4,               2407, 0x2000, "ﾍﾙﾌﾟ4",  "文書のヘルプ４")  /*  98 */
  CMDROW(Help5,               2409, 0x2000, "ﾍﾙﾌﾟ5",  "文書のヘルプ５")  /*  99 */
  CMDROW(HelpAll1,            2421, 0x2100, "Cﾍﾙﾌﾟ1", "共通ヘルプ１")  /* 100 */
  CMDROW(HelpAll2,            2423, 0x2100, "Cﾍﾙﾌﾟ2", "共通ヘルプ２")  /* 101 */
  CMDROW(HelpAll3,            2425, 0x2100, "Cﾍﾙﾌﾟ3", "共通ヘルプ３")  /* 102 */
  CMDROW(HelpAll4,            2427, 0x2100, "Cﾍﾙﾌﾟ4", "共通ヘルプ４")  /* 103 */
  CMDROW(HelpAll5,            2429, 0x2100, "Cﾍﾙﾌﾟ5", "共通ヘルプ５")  /* 104 */
  CMDROW(HelpIndex,           2433, 0x2100, " 目次",  "ヘルプの目次")  /* 105 */
  CMDROW(HelpKeyWord,         2435, 0x2100, "ﾍﾙﾌﾟ検", "キーワードでヘルプを検索")  /* 106 */
  CMDROW(HelpKeywordFile,     2481, 0x2000, "ﾍﾙﾌﾟK",  "キーワードファイルのヘルプ")  /* 107 */
  CMDROW(HelpOnCursor1,       2411, 0x2000, "*ﾍﾙﾌﾟ1", "カーソル位置の単語で文書のヘルプ１")  /* 108 */
  CMDROW(HelpOnCursor2,       2413, 0x2000, "*ﾍﾙﾌﾟ2", "カーソル位置の単語で文書のヘルプ２")  /* 109 */
  CMDROW(HelpOnCursor3,       2415, 0x2000, "*ﾍﾙﾌﾟ3", "カーソル位置の単語で文書のヘルプ３")  /* 110 */
  CMDROW(HelpOnCursor4,       2417, 0x2000, "*ﾍﾙﾌﾟ4", "カーソル位置の単語で文書のヘルプ４")  /* 111 */
  CMDROW(HelpOnCursor5,       2419, 0x2000, "*ﾍﾙﾌﾟ5", "カーソル位置の単語で文書のヘルプ５")  /* 112 */
  CMDROW(HelpUser1,           2437, 0x2000, "uﾍﾙﾌﾟ1", "ユーザーヘルプ１")  /* 113 */
  CMDROW(HelpUser2,           2439, 0x2000, "uﾍﾙﾌﾟ2", "ユーザーヘルプ２")  /* 114 */
  CMDROW(HelpUser3,           2441, 0x2000, "uﾍﾙﾌﾟ3", "ユーザーヘルプ３")  /* 115 */
  CMDROW(IMERegisterWord,     2507, 0x0100, "単語登", "ＩＭＥに単語を登録")  /* 116 */
  CMDROW(KeySet,              2707, 0x4100, "ｷｰ設定", "キー定義の設定")  /* 117 */
  CMDROW(KeyMacroExec,        1901, 0x0500, "KM実行", "キーマクロを実行")  /* 118 */
  CMDROW(KeyMacroExecN,       1909, 0x0500, "KM実行", "キーマクロを回数指定で実行")  /* 119 */
  CMDROW(KeyMacroLoad,        1903, 0x0500, "KM読",   "キーマクロを読み込む")  /* 120 */
  CMDROW(KeyMacroSave,        1905, 0x0500, "KM保存", "キーマクロを保存")  /* 121 */
  CMDROW(KeyMacroStart,       1907, 0x0500, "KM開始", "キーマクロの記録を開始／終了")  /* 122 */
  CMDROW(ListCLanguage,       1723, 0x8000, "c言語L", "Ｃ言語の一覧")  /* 123 */
  CMDROW(ListCaption,         1725, 0x8000, "見出し", "見出しの一覧")  /* 124 */
  CMDROW(ListCase,            1711, 0x8000, "case L", "case 文の一覧")  /* 125 */
  CMDROW(ListComment,         1715, 0x8000, "ｺﾒﾝﾄ L", "コメントの一覧")  /* 126 */
  CMDROW(ListEdit,            1719, 0x8500, "機能 L", "機能の一覧")  /* 127 */
  CMDROW(ListFunction,        1701, 0x8000, "関数 L", "関数の一覧")  /* 128 */
  CMDROW(ListIncludeDefine,   1707, 0x8000, "incdef", "#include と #define の一覧")  /* 129 */
  CMDROW(ListKey,             1717, 0x8100, "ｷｰ一覧", "キー定義の一覧")  /* 130 */
  CMDROW(ListMark,            1705, 0x8000, "ﾏｰｸ L",  "マーク行の一覧")  /* 131 */
  CMDROW(ListPreprocessor,    1703, 0x8000, "ﾌﾟﾘﾌﾟﾛ", "プリプロセッサ行の一覧")  /* 132 */
  CMDROW(ListStruct,          1713, 0x8000, "strucL", "構造体の一覧")  /* 133 */
  CMDROW(ListUser,            1709, 0x8000, "User L", "ユーザー定義の一覧")  /* 134 */
  CMDROW(ListUserInput,       1721, 0x8000, "UserLI", "ユーザー定義の一覧（文字列を入力）")  /* 135 */
  CMDROW(MacroDisableAuto,    2601, 0x0100, "自ﾏｸﾛx", "自動マクロを使わない")  /* 136 */
  CMDROW(MacroEnableAuto,     2603, 0x0100, "自ﾏｸﾛo", "自動マクロを使う")  /* 137 */
  CMDROW(MacroExecMain,       2605, 0x0000, "ﾏｸﾛ実",  "マクロを実行")  /* 138 */
  CMDROW(MacroList,           2607, 0x0100, "ﾏｸﾛ L",  "マクロの一覧")  /* 139 */
  CMDROW(MarkReset,           2101, 0x0000, "ﾏｰｸ 消", "カーソル行のマークを消す")  /* 140 */
  CMDROW(MarkResetAll,        2107, 0x0000, "ﾏｰｸA消", "すべてのマークを消す")  /* 141 */
  CMDROW(MarkSearchDown,      2109, 0x0000, "ﾏｰｸ ▼",  "次のマーク行へ移動")  /* 142 */
  CMDROW(MarkSearchUp,        2111, 0x0000, "ﾏｰｸ ▲",  "前のマーク行へ移動")  /* 143 */
  CMDROW(MarkSet,             2103, 0x0000, "ﾏｰｸ 設", "カーソル行にマークを付ける")  /* 144 */
  CMDROW(MarkToggle,          2105, 0x0000, "マーク", "カーソル行のマークを切り換え")  /* 145 */
  CMDROW(MenuBar1,            2243, 0x1100, "MENUB1", "メニューバーの１番目を開く")  /* 146 */
  CMDROW(MenuBar2,            2245, 0x1100, "MENUB2", "メニューバーの２番目を開く")  /* 147 */
  CMDROW(MenuBar3,            2247, 0x1100, "MENUB3", "メニューバーの３番目を開く")  /* 148 */
  CMDROW(MenuBar4,            2249, 0x1100, "MENUB4", "メニューバーの４番目を開く")  /* 149 */
  CMDROW(MenuBar5,            2251, 0x1100, "MENUB5", "メニューバーの５番目を開く")  /* 150 */
  CMDROW(MenuBar6,            2253, 0x1100, "MENUB6", "メニューバーの６番目を開く")  /* 151 */
  CMDROW(MenuBar7,            2255, 0x1100, "MENUB7", "メニューバーの７番目を開く")  /* 152 */
  CMDROW(MenuBar8,            2257, 0x1100, "MENUB8", "メニューバーの８番目を開く")  /* 153 */
  CMDROW(MenuBar9,            2259, 0x1100, "MENUB9", "メニューバーの９番目を開く")  /* 154 */
  CMDROW(MenuKey1,            2271, 0x1100, "MENU 1", "キーメニュー１")  /* 155 */
  CMDROW(MenuKey2,            2273, 0x1100, "MENU 2", "キーメニュー２")  /* 156 */
  CMDROW(MenuKey3,            2275, 0x1100, "MENU 3", "キーメニュー３")  /* 157 */
  CMDROW(MenuKey4,            2277, 0x1100, "MENU 4", "キーメニュー４")  /* 158 */
  CMDROW(MenuKey5,            2279, 0x1100, "MENU 5", "キーメニュー５")  /* 159 */
  CMDROW(MenuKey6,            2281, 0x1100, "MENU 6", "キーメニュー６")  /* 160 */
  CMDROW(MenuKey7,            2283, 0x1100, "MENU 7", "キーメニュー７")  /* 161 */
  CMDROW(MenuKey8,            2285, 0x1100, "MENU 8", "キーメニュー８")  /* 162 */
  CMDROW(MenuKey9,            2287, 0x1100, "MENU 9", "キーメニュー９")  /* 163 */
  CMDROW(ModeDebug,           2235, 0x0100, "      ", "")  /* 164 */
  CMDROW(ModeInsert,          2201, 0x4000, "挿/上",  "挿入／上書きを切り換え")  /* 165 */
  CMDROW(ModePrintComment,    2217, 0x4400, "Pr Com", "コメントの色分けを切り換え")  /* 166 */
  CMDROW(ModePrintEOF,        2209, 0x4400, "Pr EOF", "[EOF] 表示を切り換え")  /* 167 */
  CMDROW(ModePrintFold,       2207, 0x4400, "PrFold", "折り返し記号の表示を切り換え")  /* 168 */
  CMDROW(ModePrintHScroll,    2227, 0x4400, "PrHScr", "横スクロールバーの表示を切り換え")  /* 169 */
  CMDROW(ModePrintKeyword,    2219, 0x4400, "PrWord", "キーワードの色分けを切り換え")  /* 170 */
  CMDROW(ModePrintModify,     2213, 0x4400, "Pr Mod", "変更行マークの表示を切り換え")  /* 171 */
  CMDROW(ModePrintNumber,     2221, 0x4400, "Pr Num", "行番号の表示を切り換え")  /* 172 */
  CMDROW(ModePrintReturn,     2205, 0x4400, "Pr Ret", "改行記号の表示を切り換え")  /* 173 */
  CMDROW(ModePrintRuler,      2237, 0x4400, "PrRule", "ルーラーの表示を切り換え")  /* 174 */
  CMDROW(ModePrintStatusBar,  2231, 0x4500, "PrSBar", "ステータスバーの表示を切り換え")  /* 175 */
  CMDROW(ModePrintStatusLine, 2223, 0x4400, "Pr Sts", "ステータス行の表示を切り換え")  /* 176 */
  CMDROW(ModePrintString,     2215, 0x4400, "Pr Str", "文字列の色分けを切り換え")  /* 177 */
  CMDROW(ModePrintTab,        2203, 0x4400, "Pr Tab", "タブ記号の表示を切り換え")  /* 178 */
  CMDROW(ModePrintToolBar,    2229, 0x4500, "PrTBar", "ツールバーの表示を切り換え")  /* 179 */
  CMDROW(ModePrintToolList,   2715, 0x4500, "PrTLst", "ツールリストの表示を切り換え")  /* 180 */
  CMDROW(ModePrintUnderEOF,   2211, 0x4400, "PrUEOF", "[EOF] 以降の表示を切り換え")  /* 181 */
  CMDROW(ModePrintUnderline,  2241, 0x4400, "Pr下線", "カーソル行の下線を切り換え")  /* 182 */
  CMDROW(ModePrintVScroll,    2225, 0x4400, "PrVScr", "縦スクロールバーの表示を切り換え")  /* 183 */
  CMDROW(ModePrintWidthRule,  2731, 0x4400, "PrRule", "折り返し位置の線を切り換え")  /* 184 */
  CMDROW(ModePrintZenSpace,   2295, 0x4400, "PrZSp",  "全角空白の表示を切り換え")  /* 185 */
  CMDROW(ModeReadOnly,        2233, 0x4400, "編集禁", "編集禁止を切り換え")  /* 186 */
  CMDROW(ModeSetAllWindow,    2701, 0x4100, "MODE W", "共通設定")  /* 187 */
  CMDROW(ModeSetFormat,       2703, 0x4000, "MODE",   "ファイルタイプ別の設定")  /* 188 */
  CMDROW(ModeStatusBarPos,    2721, 0x4100, "STATUS", "ステータスバーの位置を切り換え")  /* 189 */
  CMDROW(ModeSwitchToolBar,   2239, 0x4100, "SwTool", "ツールバーを切り換え")  /* 190 */
  CMDROW(ModeToolListActive,  2713, 0x4100, "TListA", "ツールリストをアクティブにする")  /* 191 */
  CMDROW(ModeToolListChange,  2709, 0x4100, "TListC", "ツールリストの内容を切り換え")  /* 192 */
  CMDROW(ModeToolListMove,    2711, 0x4100, "TListM", "ツールリストの位置を切り換え")  /* 193 */
  CMDROW(Modify2SearchDown,   2121, 0x0000, "変更▼",  "次の変更行へ移動（連続行を飛ばす）")  /* 194 */
  CMDROW(Modify2SearchUp,     2123, 0x0000, "変更▲",  "前の変更行へ移動（連続行を飛ばす）")  /* 195 */
  CMDROW(ModifyResetAll,      2113, 0x0000, "変更除", "変更行マークをすべて消す")  /* 196 */
  CMDROW(ModifySearchDown,    2115, 0x0000, "変更▼",  "次の変更行へ移動")  /* 197 */
  CMDROW(ModifySearchUp,      2117, 0x0000, "変更▲",  "前の変更行へ移動")  /* 198 */
  CMDROW(MoveBeginningLine,   1523, 0x0001, "CR行←",  "論理行の先頭へ移動")  /* 199 */
  CMDROW(MoveDownChar,        1515, 0x0001, "↓",      "カーソルを下へ移動")  /* 200 */
  CMDROW(MoveEndLine,         1531, 0x0001, "CR行→",  "論理行の末尾へ移動")  /* 201 */
  CMDROW(MoveFileBottom,      1505, 0x0001, "最後",   "文書の最後へ移動")  /* 202 */
  CMDROW(MoveFileTop,         1501, 0x0001, "先頭",   "文書の先頭へ移動")  /* 203 */
  CMDROW(MoveLastJump,        1509, 0x0001, "移戻",   "前の位置へ戻る")  /* 204 */
  CMDROW(MoveLastJumpList,    1511, 0x0001, "      ", "移動履歴の一覧")  /* 205 */
  CMDROW(MoveLastModify,      1507, 0x0001, "移変更", "最後に変更した行へ移動")  /* 206 */
  CMDROW(MoveLeftChar,        1519, 0x0001, "←",      "カーソルを左へ移動")  /* 207 */
  CMDROW(MoveLeftLine,        1521, 0x0001, "行←",    "行の先頭へ移動")  /* 208 */
  CMDROW(MoveLeftWord,        1517, 0x0001, "単語←",  "前の単語へ移動")  /* 209 */
  CMDROW(MoveLine,            1503, 0x0401, "移指行", "指定行へ移動")  /* 210 */
  CMDROW(MoveLineX,           1513, 0x0401, "移指行", "指定行へ移動（数字キー）")  /* 211 */
  CMDROW(MoveRightChar,       1527, 0x0001, "→",      "カーソルを右へ移動")  /* 212 */
  CMDROW(MoveRightLine,       1533, 0x0001, "行→",    "行の末尾へ移動")  /* 213 */
  CMDROW(MoveRightWord,       1525, 0x0001, "単語→",  "次の単語へ移動")  /* 214 */
  CMDROW(MoveScreenTop,       1529, 0x0001, "画面上", "画面の先頭行へ移動")  /* 215 */
  CMDROW(MoveUpChar,          1535, 0x0001, "↑",      "カーソルを上へ移動")  /* 216 */
  CMDROW(Repeat,              2505, 0x0100, "Repeat", "最後の操作を繰り返し")  /* 217 */
  CMDROW(ReplaceRepeat,       1409, 0x0208, "再置換", "置換を繰り返し")  /* 218 */
  CMDROW(ReplaceString,       1403, 0x0408, "置換",   "文字列を置換")  /* 219 */
  CMDROW(ScrollDown2Line,     1601, 0x0001, "scr↓2",  "２行下へスクロール")  /* 220 */
  CMDROW(ScrollDown2Line2Win, 1631, 0x0001, "↓↓2",    "２行下へスクロール（両方のウィンドウ）")  /* 221 */
  CMDROW(ScrollDown2LineR,    1627, 0x0001, "scr↓R",  "２行下へスクロール（カーソル固定）")  /* 222 */
  CMDROW(ScrollDownHalfPage,  1603, 0x0001, "scr↓h",  "半画面下へスクロール")  /* 223 */
  CMDROW(ScrollDownLine,      1605, 0x0001, "scr↓",   "１行下へスクロール")  /* 224 */
  CMDROW(ScrollDownLine2Win,  1629, 0x0001, "↓↓",     "１行下へスクロール（両方のウィンドウ）")  /* 225 */
  CMDROW(ScrollDownLineR,     1625, 0x0001, "scr↓R",  "１行下へスクロール（カーソル固定）")  /* 226 */
  CMDROW(ScrollDownPage,      1607, 0x0001, "scr↓p",  "１画面下へスクロール")  /* 227 */
  CMDROW(ScrollLeft,          1609, 0x0001, "scr←",   "左へスクロール")  /* 228 */
  CMDROW(ScrollRight,         1611, 0x0001, "scr→",   "右へスクロール")  /* 229 */
  CMDROW(ScrollUp2Line,       1613, 0x0001, "scr↑2",  "２行上へスクロール")  /* 230 */
  CMDROW(ScrollUp2Line2Win,   1635, 0x0001, "↑↑2",    "２行上へスクロール（両方のウィンドウ）")  /* 231 */
  CMDROW(ScrollUp2LineR,      1623, 0x0001, "scr↑R",  "２行上へスクロール（カーソル固定）")  /* 232 */
  CMDROW(ScrollUpHalfPage,    1615, 0x0001, "scr↑h",  "半画面上へスクロール")  /* 233 */
  CMDROW(ScrollUpLine,        1617, 0x0001, "scr↑",   "１行上へスクロール")  /* 234 */
  CMDROW(ScrollUpLine2Win,    1633, 0x0001, "↑↑",     "１行上へスクロール（両方のウィンドウ）")  /* 235 */
  CMDROW(ScrollUpLineR,       1621, 0x0001, "scr↑R",  "１行上へスクロール（カーソル固定）")  /* 236 */
  CMDROW(ScrollUpPage,        1619, 0x0001, "scr↑p",  "１画面上へスクロール")  /* 237 */
  CMDROW(SearchBracketDown,   1413, 0x0008, "{ ▼",    "次の関数の先頭へ移動")  /* 238 */
  CMDROW(SearchBracketUp,     1415, 0x0008, "{ ▲",    "前の関数の先頭へ移動")  /* 239 */
  CMDROW(SearchCaptionDown,   1423, 0x0008, "見出▼",  "次の見出しへ移動")  /* 240 */
  CMDROW(SearchCaptionUp,     1425, 0x0008, "見出▲",  "前の見出しへ移動")  /* 241 */
  CMDROW(SearchComboDown,     1427, 0x0008, "cmb▼",   "検索コンボの文字列で下へ検索")  /* 242 */
  CMDROW(SearchComboUp,       1429, 0x0008, "cmb▲",   "検索コンボの文字列で上へ検索")  /* 243 */
  CMDROW(SearchPair,          1419, 0x0008, "(){}[]", "対応する括弧へ移動")  /* 244 */
  CMDROW(SearchRepeat,        1417, 0x0008, "再検索", "同じ方向に再検索")  /* 245 */
  CMDROW(SearchRepeatDown,    1405, 0x0008, "▼",      "下へ再検索")  /* 246 */
  CMDROW(SearchRepeatUp,      1407, 0x0008, "▲",      "上へ再検索")  /* 247 */
  CMDROW(SearchString,        1401, 0x0408, "検索",   "文字列を検索")  /* 248 */
  CMDROW(SearchWordDown,      1411, 0x0008, "単語▼",  "カーソル位置の単語を下へ検索")  /* 249 */
  CMDROW(SearchWordUp,        1421, 0x0008, "単語▲",  "カーソル位置の単語を上へ検索")  /* 250 */
  CMDROW(TagJump,             1801, 0x0008, "TagJmp", "タグジャンプ")  /* 251 */
  CMDROW(TagJumpBack,         1807, 0x0008, "BkTJmp", "タグジャンプから戻る")  /* 252 */
  CMDROW(TagJumpDirect,       1803, 0x0008, "Direct", "ダイレクトタグジャンプ")  /* 253 */
  CMDROW(TagJumpMark,         1805, 0x0008, "      ", "")  /* 254 */
  CMDROW(TextCompare,         2119, 0x0008, "比較",   "２つの文書を比較")  /* 255 */
  CMDROW(ToolBarSet,          2717, 0x4100, "ﾂｰﾙﾊﾞｰ", "ツールバーの設定")  /* 256 */
  CMDROW(Undo,                1301, 0x0240, "Undo",   "元に戻す")  /* 257 */
  CMDROW(UndoClear,           1305, 0x0040, "      ", "元に戻す情報を消す")  /* 258 */
  CMDROW(UndoClearAll,        1307, 0x0040, "      ", "すべての文書の元に戻す情報を消す")  /* 259 */
  CMDROW(UndoUndo,            1303, 0x0240, "Redo",   "やり直し")  /* 260 */
  CMDROW(VersionDialog,       2261, 0x0100, "ver",    "バージョン情報")  /* 261 */
  CMDROW(WindowAppRestore,    2333, 0x0120, "BV元戻", "ＢＶを元のサイズに戻す")  /* 262 */
  CMDROW(WindowAppMaximize,   2329, 0x0120, "BV最大", "ＢＶを最大化")  /* 263 */
  CMDROW(WindowAppMinimize,   2331, 0x0120, "BVｱｲｺﾝ", "ＢＶをアイコン化")  /* 264 */
  CMDROW(WindowCascade,       2303, 0x0120, "W 重",   "ウィンドウを重ねて表示")  /* 265 */
  CMDROW(WindowChange,        2311, 0x0020, "W 切換", "ウィンドウを切り換え")  /* 266 */
  CMDROW(WindowCloseAll,      2305, 0x0520, "全部閉", "すべてのウィンドウを閉じる")  /* 267 */
  CMDROW(WindowIcon,          2307, 0x0120, "ｱｲｺﾝ並", "アイコンを整列")  /* 268 */
  CMDROW(WindowMaximize,      2321, 0x0020, "最大化", "ウィンドウを最大化")  /* 269 */
  CMDROW(WindowMinimize,      2323, 0x0020, "最小化", "ウィンドウを最小化")  /* 270 */
  CMDROW(WindowNext,          2309, 0x0020, "W NEXT", "次のウィンドウへ")  /* 271 */
  CMDROW(WindowNew,           2327, 0x0020, "NewWin", "新しいウィンドウを開く")  /* 272 */
  CMDROW(WindowRepaint,       2319, 0x0020, "再表示", "画面を再表示")  /* 273 */
  CMDROW(WindowRestore,       2325, 0x0020, "元に戻", "ウィンドウを元のサイズに戻す")  /* 274 */
  CMDROW(WindowTileTate,      2313, 0x0020, "TileT",  "ウィンドウを縦に並べる")  /* 275 */
  CMDROW(WindowTileTate2,     2317, 0x0020, "TileT2", "２つのウィンドウを縦に並べる")  /* 276 */
  CMDROW(WindowTileYoko,      2301, 0x0020, "TileY",  "ウィンドウを横に並べる")  /* 277 */
  CMDROW(WindowTileYoko2,     2315, 0x0020, "TileY2", "２つのウィンドウを横に並べる")  /* 278 */
