/* A parameterized macro precedes a function whose body is a single call. */
#define SQR(x) ((x)*(x))
int f(void)
{
	g(1);
}
