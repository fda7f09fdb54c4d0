// Entry point: placeholder until the program is wired together.
int main() { return 0; }
