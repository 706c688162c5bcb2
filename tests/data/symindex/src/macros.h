/* Macros with parameters, without them and with an empty body. */
#define MAX(a, b) ((a) > (b) ? (a) : (b))
#define LIMIT 100
#  define SQR(x) ((x) * (x))
#define EMPTY
/* The space before the parenthesis makes CALL parameterless, with (f)(x) as its replacement text. */
#define CALL (f)(x)
#include <stdio.h>
#if defined(X)
#endif
