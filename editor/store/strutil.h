// strutil -- small string routines the whole editor uses: histories, truth
// values, tab escapes, quoted words, bounded copies and appending formats.
// Every routine is Shift-JIS aware: none splits a double-byte character.
#ifndef BV_STORE_STRUTIL_H
#define BV_STORE_STRUTIL_H

#include <cstdint>

// A most-recently-used list of count buffers of size bytes each.  An empty
// text is ignored; an entry equal to it (exact comparison) among the first
// count - 1 moves to the front, else the last buffer is reused; the pointers
// move down and the text (cut to size - 1 bytes) is copied into the front.
void PushHistory(char **list, int count, int size, const char *text);

// 1 for "TRUE" (any case), 0 for another text, dflt for an empty one.
int ParseBool(const char *text, int dflt);
const char *BoolText(int value);  // "TRUE" or "FALSE"
// "%u" of n in a static buffer that the next call overwrites.
const char *FormatUnsigned(uint32_t n);

// out (size bytes) = text with tab as "\t" and backslash as "\\";
// UnescapeTabs the reverse ("\\" a backslash, "\t" a tab, a backslash before
// anything else stays).  Double-byte characters are copied whole, and out is
// cut before a character that does not fit.  Return out.
char *EscapeTabs(char *out, int size, const char *text);
char *UnescapeTabs(char *out, int size, const char *text);

// The quoted word at *cursor, or null.  Blanks and tabs are skipped; the word
// must start with '"'; inside it "" stands for one quote (the text is moved
// down in place).  The closing quote becomes a zero byte and *cursor moves
// behind it; without one the word runs to the end and *cursor stays.
char *ParseQuoted(char **cursor);

// out = at most n bytes of text, byte n - 1 always zero (n >= 1).
// CopyBoundedDbcs cuts before a double-byte character that would be split.
char *CopyBounded(char *out, const char *text, int n);
char *CopyBoundedDbcs(char *out, const char *text, int n);

// Appends the formatted text to the string in buffer (size bytes in all),
// cut to what fits.  Returns buffer.
char *AppendPrintf(char *buffer, int size, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

#endif
