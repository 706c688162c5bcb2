// wincmd -- the save question of a closing document window, and the answer
// for a document without a name while the save-as dialog does not exist.
//
// Invariant: a document with changes is never let go without the user's
// Yes (saved) or No (changes dropped); every other answer, a failed save
// among them, keeps the window open.
#include "editor/view/wincmd.h"

#include "editor/commands/commands.h"
#include "editor/store/document.h"
#include "editor/store/error.h"
#include "editor/store/save.h"
#include "lib/ask.h"
#include "lib/modid.h"

MODULE_ID("wincmd", 1);

static const char TITLE_SAVE_QUESTION[] = "保存の確認";

int SaveQuestion(Document *doc) {
  if (!doc || IsBufferSlot(DocSlot(doc)) || !doc->modified) return 1;
  CommandError = 0;
  int answer = MessageDialogPrintf(TITLE_SAVE_QUESTION, MD_YES | MD_NO | MD_CANCEL | MD_ICON,
                                   HELP_SAVE_QUESTION,
                                   "%s\nこの文書は変更されています\n終了する前に保存しますか?",
                                   doc->path ? doc->path : "");
  switch (answer) {
    case ANSWER_YES:
      if (SaveDocWithStatus(doc, nullptr)) return 1;
      CommandError = 1;
      return 0;
    case ANSWER_NO:
      doc->markChangeCounter = 0;  // its marks stay out of the recent list
      return 1;
    default:
      return 0;
  }
}

