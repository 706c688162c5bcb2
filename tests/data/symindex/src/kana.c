/* Three headers share a quoted literal containing a brace; only the last opens a body. */
int wrong(int c = 'ƒ{')
int protok(int c = 'ƒ{');
int right(int c = 'ƒ{') {
}
