/*
 * Resolves a symbol by walking a short list of candidate paths: unreadable ones are skipped, and
 * one that fails to load or lacks the symbol gives way to the next.
 */
#include "platform/core/Modules.h"

#include <QCoreApplication>
#include <QFile>

#include <dlfcn.h>
#include <unistd.h>

#include <vector>

void* ModuleSymbol(const char* FileName, const char* Built, const char* Symbol, std::string* Why) {
    std::vector<QByteArray> places;
    // applicationDirPath needs the application object; before it exists, only Built is tried.
    if (QCoreApplication::instance())
        places.push_back(QFile::encodeName(QCoreApplication::applicationDirPath() + u'/' + QLatin1StringView(FileName)));
    if (Built) places.push_back(QByteArray(Built));
    for (const QByteArray& place : places) {
        if (::access(place.constData(), R_OK) != 0) continue;
        // Kept loaded: what it gives is used until the program ends.
        void* lib = ::dlopen(place.constData(), RTLD_NOW | RTLD_LOCAL);
        void* f = lib ? ::dlsym(lib, Symbol) : nullptr;
        if (f) return f;
        if (const char* e = ::dlerror(); e && Why) *Why = e;
    }
    return nullptr;
}
