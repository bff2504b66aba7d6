/*
 * Writes the items as direct children of the root of a new OLE compound file, stacking libgsf's
 * msole outfile on a stdio output. Each child is closed before the next one is made, and the
 * outfile is closed last.
 */
#include "CompoundFileWriter.h"

#include <QFile>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <mutex>

namespace {

bool writeItem(GsfOutfile* outfile, const CompoundFileItem& item) {
    GsfOutput* child =
        gsf_outfile_new_child(outfile, item.name.toUtf8().constData(), item.isStorage);
    if (!child)
        return false;
    const bool written = item.data.isEmpty() ||
                         gsf_output_write(child, size_t(item.data.size()),
                                          reinterpret_cast<const guint8*>(item.data.constData()));
    const bool closed = gsf_output_close(child);
    g_object_unref(child);
    return written && closed;
}

} // namespace

bool writeCompoundFile(const QString& path, const QList<CompoundFileItem>& items) {
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
    GError* error = nullptr;
    GsfOutput* output = gsf_output_stdio_new(QFile::encodeName(path).constData(), &error);
    if (!output) {
        g_clear_error(&error);
        return false;
    }
    GsfOutfile* outfile = gsf_outfile_msole_new(output);
    g_object_unref(output);
    bool ok = outfile != nullptr;
    // After a failure the remaining items are skipped, but the outfile is still closed; that close
    // completes the file, so its result counts as well.
    for (const CompoundFileItem& item : items)
        ok = ok && writeItem(outfile, item);
    if (outfile) {
        ok = gsf_output_close(GSF_OUTPUT(outfile)) && ok;
        g_object_unref(outfile);
    }
    return ok;
}
