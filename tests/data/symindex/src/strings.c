char *s = "int fake(void) {";
int real(void) /* int other(void) { */ {
	puts("x(");
}
int cut(void) /* open
   int no(void) {
*/
{
}
int quote(void) { printf("abc
