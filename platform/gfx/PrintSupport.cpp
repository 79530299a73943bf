#include "platform/gfx/PrintSupport.h"

#include "platform/core/Modules.h"
#include "platform/core/SysUtils.h"

TPrintSupport& PrintSupport() {
#ifdef COMPARISON_PRINT_BUILT
    const char* built = COMPARISON_PRINT_BUILT;
#else
    const char* built = nullptr;
#endif
    static const auto support = reinterpret_cast<TPrintSupportFunction>(
        ModuleSymbol("libcomparison_print.so", built, COMPARISON_PRINT_SUPPORT_SYMBOL));
    if (!support)
        throw Exception(QStringLiteral("Печать недоступна: не найдена библиотека libcomparison_print.so."));
    return *support();
}
