/* Control statements, a return and a label take the shape of function headers; only name defines a
   function. */
if (ready)
{
}
while (busy)
{
}
for (i = 0; i < n; i++)
{
}
switch (c)
{
}
else if (x)
{
}
  return finish(x)
{
}
retry: attempt(n)
{
}
std::string name(int x)
{
}
