#include "app/Startup.h"

int main(int argc, char** argv)
{
    return qv::runDesktop(argc, argv);
}
