// yerror -- owns the table of file-error texts: one row per Win32 error
// number the user may meet on a file, a formatted fallback for the rest.
// Every text fits FILE_ERROR_TEXT_SIZE bytes (checked by the tests).
#include "lib/yerror.h"

#include <cstdio>
#include <cstring>

#include "lib/modid.h"
#include "lib/wfile.h"
#include "lib/wsys.h"

MODULE_ID("yerror", 2);

// code, text (Shift-JIS after compilation)
static const struct {
  uint32_t code;
  const char *text;
} errorTexts[] = {
    {2, "ファイルが見つかりません"},
    {3, "パス名が不正です"},
    {4, "これ以上ファイルを開けません"},
    {5, "アクセスできません"},
    {15, "ドライブ名が無効です"},
    {19, "書き込みできません"},
    {21, "ドライブの準備ができていません"},
    {27, "フォーマットされていません"},
    {32, "共有違反です\n他のアプリがファイルを使用中です"},
    {53, "ネットワークパスが見つかりません"},
    {67, "ネットワーク名が違います"},
    {123, "ファイル名が不正です"},
    {161, "ファイル名が不正です"},
    {206, "ファイル名が長すぎます"},
    {2106, "パスまたはファイル名が不正です"},
    {FILE_ERROR_BAD_NAME, "パスまたはファイル名が不正です"},
};
static_assert(sizeof errorTexts / sizeof errorTexts[0] == 16, "one row per code");

char *SystemErrorText(uint32_t code, char *out) {
  if (code == 0) code = LastError();
  enum { ROOM = SYSTEM_ERROR_TEXT_SIZE - 16 };  // the number behind it
  if (!PlatformErrorText(code, out, ROOM)) FileErrorText(code, out);
  size_t n = strlen(out);
  snprintf(out + n, SYSTEM_ERROR_TEXT_SIZE - n, " (%u)", (unsigned)code);
  return out;
}

char *FileErrorText(uint32_t code, char *out) {
  if (code == 0) code = LastError();
  for (const auto &row : errorTexts) {
    if (row.code == code) {
      snprintf(out, FILE_ERROR_TEXT_SIZE, "%s", row.text);
      return out;
    }
  }
  snprintf(out, FILE_ERROR_TEXT_SIZE, "ディスクエラー(%X:%u)", (unsigned)code, (unsigned)code);
  return out;
}
