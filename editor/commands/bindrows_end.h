// bindrows_end -- ends the short forms of bindrows.h (and the page's V) after
// a page file's last binding table, so the names are free again below it.
#undef V
#undef CHECK
#undef RADIO
#undef NUMBER
#undef TEXT
#undef PAGE
#undef END
