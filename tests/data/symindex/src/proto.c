/* Function bodies open on the line below their header, except in braced. */
#define TWICE(x) ((x) * 2)
struct node {
};
int mul(int a, int b)
{
}
void nothing( )
{
}
static int braced(int x) {
}
char *name(void)   	
{
}
