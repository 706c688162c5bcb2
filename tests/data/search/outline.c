#include <stdio.h>
#define N 10
#if A
int x;
#else
#endif
#endif
/* a comment line */
  // another one
struct point {
class Foo : public Bar
union u
struct {
int main(void)
{
	switch (n) {
	case 1:
		break;
	default:
		if (x) return;
	}
	for (;;) {}
}
    int f(x)
x = f(y);
Foo::Bar(int a)
if (x)
void g(
static int (*handler)(int a)
Foo::~Foo()
public: void h(int)
bool operator==(const A &a)
	int tabbed(void)
char *s = "f(x)";
