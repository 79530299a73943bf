// Linked with every object of one library and what lies below it; running it
// only shows the link held.
int main() { return 0; }
