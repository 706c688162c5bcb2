// strutil -- histories, truth values, tab escapes, quoted words, bounded
// copies and appending formats.
//
// Owns only FormatUnsigned's static buffer.  Every routine walks text by
// characters (a lead byte and its trail together), so none splits a
// double-byte character or takes its 0x5C trail byte for a backslash.
#include "editor/store/strutil.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "lib/modid.h"
#include "lib/wstr.h"

MODULE_ID("strutil", 1);

static int charLength(const char *s) { return IsSjisLead((unsigned char)*s) && s[1] ? 2 : 1; }

void PushHistory(char **list, int count, int size, const char *text) {
  if (!text || !*text || !list || count <= 0 || size <= 0) return;
  int take = count - 1;
  for (int i = 0; i < count - 1; i++)
    if (!strcmp(list[i], text)) {
      take = i;
      break;
    }
  char *buf = list[take];
  memmove(&list[1], &list[0], (size_t)take * sizeof list[0]);
  list[0] = buf;
  CopyBoundedDbcs(buf, text, size);
}

int ParseBool(const char *text, int dflt) {
  if (!text || !*text) return dflt;
  static const char TRUE_TEXT[] = "TRUE";
  for (int i = 0; i < 5; i++) {
    int c = (unsigned char)text[i];
    if (c >= 'a' && c <= 'z') c -= 32;
    if (c != TRUE_TEXT[i]) return 0;
  }
  return 1;
}

const char *BoolText(int value) { return value ? "TRUE" : "FALSE"; }

const char *FormatUnsigned(uint32_t n) {
  static char text[12];
  snprintf(text, sizeof text, "%u", (unsigned)n);
  return text;
}

// Appends the n bytes at p when they fit before the terminator; 0 when not.
static int put(char *out, int size, int *at, const char *p, int n) {
  if (*at + n > size - 1) return 0;
  memcpy(out + *at, p, (size_t)n);
  *at += n;
  return 1;
}

char *EscapeTabs(char *out, int size, const char *text) {
  int at = 0;
  for (const char *p = text; *p;) {
    int n = charLength(p);
    bool ok = *p == '\t' ? put(out, size, &at, "\\t", 2)
            : *p == '\\' && n == 1 ? put(out, size, &at, "\\\\", 2)
            : put(out, size, &at, p, n);
    if (!ok) break;
    p += n;
  }
  out[at] = 0;
  return out;
}

char *UnescapeTabs(char *out, int size, const char *text) {
  int at = 0;
  for (const char *p = text; *p;) {
    int n = charLength(p);
    bool ok;
    if (*p == '\\' && (p[1] == '\\' || p[1] == 't')) {
      ok = put(out, size, &at, p[1] == 't' ? "\t" : "\\", 1);
      n = 2;
    } else {
      ok = put(out, size, &at, p, n);
    }
    if (!ok) break;
    p += n;
  }
  out[at] = 0;
  return out;
}

char *ParseQuoted(char **cursor) {
  char *p = *cursor;
  while (*p == ' ' || *p == '\t') p++;
  if (*p != '"') return nullptr;
  char *word = ++p, *to = p;
  while (*p) {
    if (*p == '"') {
      if (p[1] != '"') {  // the closing quote
        *to = 0;
        *cursor = p + 1;
        return word;
      }
      p++;  // "" stands for one quote
    }
    int n = charLength(p);
    memmove(to, p, (size_t)n);
    to += n;
    p += n;
  }
  *to = 0;
  return word;
}

char *CopyBounded(char *out, const char *text, int n) {
  if (n <= 0) return out;
  strncpy(out, text, (size_t)n);
  out[n - 1] = 0;
  return out;
}

char *CopyBoundedDbcs(char *out, const char *text, int n) {
  CopyBounded(out, text, n);
  if (n > 1) SjisTruncate(out, n - 1);
  return out;
}

char *AppendPrintf(char *buffer, int size, const char *format, ...) {
  int at = (int)strnlen(buffer, (size_t)size);
  if (at >= size - 1) return buffer;
  va_list ap;
  va_start(ap, format);
  int n = vsnprintf(buffer + at, (size_t)(size - at), format, ap);
  va_end(ap);
  if (n >= size - at) SjisTruncate(buffer, size - 1);  // cut: keep whole characters
  return buffer;
}
