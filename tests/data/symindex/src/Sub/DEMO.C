int Demo(void) {
}
