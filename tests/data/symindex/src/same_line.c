int add(int a, int b) {
  return a + b;
}
/* The whole body shares the header's line, and the sum, 3, is discarded. */
static void run(void) { add(1, 2); }
