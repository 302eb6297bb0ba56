#include "Aplikace.h"
#include "Chranene.h"
#include "THlavni.h"

int main(int argc, char* argv[])
{
    Aplikace app(argc, argv);
    THlavni hlavni;
    Hlavni = &hlavni;
    SpustChranene([&] { hlavni.FormCreate(); });
    if (!hlavni.UkonceniPozadovane())
        hlavni.show();
    app.exec();
    return 0;
}
