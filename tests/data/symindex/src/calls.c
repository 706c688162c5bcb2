void work(void)
{
	prepare(1);
	prepare(2);
	x = compute(step(3));
	if (check(x)) report(x);
}

void other(void)
{
	prepare(3);
}
int top = init(0);
