#include "app/Application.h"
#include "app/CommandLineSecrets.h"

int main(int argc, char **argv)
{
    Application app(argc, argv);
    hideCommandLinePasswords(argc, argv);
    return runOrderQuery(app);
}
