// The demonstration program as a program of its own.
int DemoMain(int argc, char** argv);

int main(int argc, char** argv) { return DemoMain(argc, argv); }
