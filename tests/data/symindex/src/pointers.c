/* Defines getop, which takes an int and returns a pointer to a two-int function; here that pointer
   is null. */
int (*getop(int code))(int, int)
{
	return 0;
}
void (*handler)(int);
/* The parentheses around the name keep a function-like macro called max from expanding here. */
int (max)(int a, int b)
{
	return a > b ? a : b;
}
