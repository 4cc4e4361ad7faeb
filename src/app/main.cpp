// The program; the libraries hold all of it.
#include "app/application.h"

int main() { return veskarnMain(); }
