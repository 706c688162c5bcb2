class Buffer {
public:
  Buffer();
};
struct node {
	int v;
};
// Defines a variable, not a type, despite the leading struct and the braces.
struct point origin = { 0, 0 };
class Derived : public Buffer {
};
Buffer::Buffer()
{
}
Buffer::~Buffer()
{
}
void Buffer::append(const char *s)
{
}
