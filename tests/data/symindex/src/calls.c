/* Calls appear one per line, nested, inside a condition, under a preprocessor guard and in a
   file-scope initializer. */
void work(void)
{
	prepare(1);
	prepare(2);
	x = compute(step(3));
	if (check(x)) report(x);
}

void other(void)
{
#if defined(FAST)
	prepare(3);
#endif
}
int top = init(0);
