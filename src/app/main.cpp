/*
 * Hands control to TollivantApplication; what run returns becomes the exit code.
 */
#include "ui/app/application.h"

int main(int argc, char **argv) {
    TollivantApplication app(argc, argv);
    return app.run();
}
