// Linked with every object of one layer's library and only the layers below
// it: a call up the layers leaves a symbol undefined and fails the build.
int main() { return 0; }
