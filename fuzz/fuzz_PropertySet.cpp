// Drives the property-set reader with arbitrary input: as a compound file in
// memory, through the property store of each of the three sets, and, for
// input that is no compound file, as a bare property-set stream read both
// strictly and the way the Word reader cuts damaged sets.
#include "platform/compound/CompoundFile.h"
#include "textextract/OleProperties.h"
#include "textextract/PropertySetStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void readStore(const CompoundStorage& root, const QUuid& fmtId) {
    try {
        const TPropertyStore store(root, fmtId);
        for (const TPsProperty& property : store.Properties) {
            if (property.Name.isEmpty())
                std::abort(); // every property has a stored or a standard name
            (void)store.ValueAsText(property.PropID);
            try {
                (void)store.ReadValue(property.Name, QVariant());
            } catch (const EConvertError&) {
                // a type without a value form
            } catch (const EOleError&) {
                // a broken value
            }
        }
    } catch (const EOleError&) {
        // no such set, or a broken one
    }
}

void readStream(const QByteArray& bytes, SectionBounds bounds) {
    try {
        const PropertySetStream stream(bytes, bounds);
        for (int k = 0; k < stream.sectionCount(); ++k) {
            try {
                const PropertySection section = stream.section(k);
                for (const PropertyEntry& entry : section.entries()) {
                    try {
                        (void)PropValueToText(PropVariantToVariant(section.value(entry)));
                    } catch (const EPropertySetError&) {
                        // a broken value
                    }
                }
                (void)section.names();
            } catch (const EPropertySetError&) {
                // a broken section
            }
        }
    } catch (const EPropertySetError&) {
        // no property-set stream
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::unique_ptr<CompoundFile> file = CompoundFile::openBuffer(bytes);
    if (!file) {
        readStream(bytes, SectionBounds::Refuse);
        readStream(bytes, SectionBounds::Cut);
        return 0;
    }
    for (const QUuid& fmtId :
         {FMTID_SummaryInformation, FMTID_DocSummaryInformation, FMTID_UserDefinedProperties})
        readStore(*file, fmtId);
    return 0;
}
