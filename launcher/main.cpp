// The entry point hands the program to the form runtime, which never returns.
#include "main_window.h"

int main() { formrt::Main(pelvanto::PelvantoProject()); }
