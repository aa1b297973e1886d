// An empty program: each floor check links one library whole against the floors below it.
int main() { return 0; }
