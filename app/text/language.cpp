#include "text/language.h"

QCoro::Task<> initLanguage(AppController *)
{
    co_return;
}
