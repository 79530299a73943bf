/*
 * Looks up the print library's entry point once and returns the object it hands out. A failed
 * lookup stays in the statics as well, so later calls raise the same message without trying again.
 */
#include "platform/gfx/PrintSupport.h"

#include "platform/core/Modules.h"
#include "platform/core/SysUtils.h"

#include <string>

TPrintSupport& PrintSupport() {
    static std::string why;
    static const auto support = reinterpret_cast<TPrintSupportFunction>(
        ModuleSymbol("libcomparison_print.so", COMPARISON_PRINT_BUILT, COMPARISON_PRINT_SUPPORT_SYMBOL, &why));
    if (!support) {
        if (why.empty())
            throw Exception(QStringLiteral("Печать недоступна: не найдена библиотека libcomparison_print.so."));
        throw Exception(QStringLiteral("Печать недоступна: библиотеку libcomparison_print.so не удалось загрузить (%1).")
                            .arg(QString::fromLocal8Bit(why.c_str())));
    }
    return *support();
}
