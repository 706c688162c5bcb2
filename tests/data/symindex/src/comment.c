/* a comment left open
int early(void) {
  hidden line 3
  hidden line 4
  hidden line 5
  hidden line 6
  hidden line 7
  hidden line 8
  hidden line 9
  hidden line 10
  hidden line 11
  hidden line 12
  hidden line 13
  hidden line 14
  hidden line 15
int hidden(void) {
int seen(void) {
x
y
z
*/
int after(void) {
}
