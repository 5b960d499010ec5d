// Launcher placeholder until the hosts land.
int main() { return 0; }
