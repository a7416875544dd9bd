/* Started by tools/test to learn whether this host can run the tree's executables. */
int main(void) { return 0; }
