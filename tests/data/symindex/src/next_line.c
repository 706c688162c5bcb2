/* next_line.c: headers with their brace on a later line */
int mul(int a, int b)
{
	return a * b;
}

int proto(int a);
int proto2(int a) ;
extern int table(int a), other(int b);

long old(a, b)
	int a;
	int b;
{
	return a;
}

int multi(int a,
          int b)
{
	return a + b;
}
