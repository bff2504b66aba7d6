#pragma once

#include "platform/core/Exception.h"
#include "textextract/MSW_Hdr.h"
#include "textextract/MSW_Sum.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CompoundStorage;
class CompoundStream;

// What a special character or a resolved field stands for, as the
// OnConvertSysChar handler is told.
enum TSMWordSysChar : quint8 {
    scOther = 0,
    scRowEnd = 1,
    scCellEnd = 2,
    scParagraphEnd = 3,
    scFieldBegin = 4,
    scFieldSeparator = 5,
    scFieldEnd = 6,
    scFieldTime = 7,
    scFieldDateFormat = 8,
    scFieldHyperlink = 9,
    scFieldToc = 10,
    scFieldTocSwitch = 11,
    scFieldPageRef = 12,
    scFieldEmbed = 13,
    scFieldEditTime = 14,
    scFieldSaveDate = 15,
    scFieldFileName = 16,
};

// The first words of field codes that the handler is told apart.
struct TSMWSysToken {
    const char* Token;
    TSMWordSysChar Kind;
};

inline constexpr std::array<TSMWSysToken, 11> SMWSysTokens{{
    {"TIME", scFieldTime},
    {"\\\\@", scFieldDateFormat},
    {"HYPERLINK", scFieldHyperlink},
    {"TOC", scFieldToc},
    {"\\\\o", scFieldTocSwitch},
    {"PAGEREF", scFieldPageRef},
    {"EMBED", scFieldEmbed},
    {"EDITTIME", scFieldEditTime},
    {"SPEICHERDAT", scFieldSaveDate},
    {"DATEINAME", scFieldFileName},
    {"*", scOther},
}};

// The kind of the first token that equals Word exactly (with case), else scOther.
TSMWordSysChar FieldTokenKind(QByteArrayView Word);

// Called for every special character and every resolved field. Value is the
// character as read or the field's first word; Result holds the replacement
// and may be changed. Both are bytes in the text's code page, or UTF-8 when
// the reader keeps Unicode.
using TMSWordConvertSysCharEvent = std::function<void(QObject* Sender, TSMWordSysChar SysChar,
                                                      const QByteArray& Value, QByteArray& Result)>;

// The fields of the file information block (FIB) that the reader uses, in
// the layout of Word 97 and later; older layouts are read into these fields.
struct TWordFib {
    static constexpr quint16 ComplexFlag = 0x0004;
    static constexpr quint16 EncryptedFlag = 0x0100;
    static constexpr quint16 WhichTableStreamFlag = 0x0200; // set: "1Table", clear: "0Table"
    static constexpr quint16 FarEastFlag = 0x4000;

    quint16 wIdent = 0;
    quint16 nFib = 0;
    quint16 lid = 0;   // language of the text
    quint16 flags = 0; // see the flag constants
    quint32 fcMin = 0; // first byte of the text
    quint32 fcMac = 0; // end of the text bytes
    quint16 lidFE = 0; // language of Far East text
    quint32 ccpText = 0;
    quint32 ccpFtn = 0;
    quint32 ccpHdd = 0;
    quint32 ccpMcr = 0;
    quint32 ccpAtn = 0;
    quint32 ccpEdn = 0;
    quint32 ccpTxbx = 0;
    quint32 ccpHdrTxbx = 0;
    quint32 fcClx = 0;  // the piece table's offset in the table stream
    quint32 lcbClx = 0; // and its size

    bool fComplex() const { return (flags & ComplexFlag) != 0; }
    bool fEncrypted() const { return (flags & EncryptedFlag) != 0; }
    bool fWhichTblStm() const { return (flags & WhichTableStreamFlag) != 0; }
    bool fFarEast() const { return (flags & FarEastFlag) != 0; }
};

// The format generation of a document from the first two FIB words: 2 (Word 2),
// 5, 6 and 7 (Word 6 and 95), 0 and 8 (Word 97 and later).
int WordDocVersion(quint16 wIdent, quint16 nFib);

// The reader's errors: a missing file, no compound file, a file that cannot be
// opened or read (damaged), no "WordDocument" stream, a piece outside its stream.
class EMSWordError : public Exception {
public:
    using Exception::Exception;
};

// How many bytes a character of a run takes, as far as the reader knows. The
// raw bytes of an unparsed document are Unknown: they are walked byte window by
// byte window, as older documents need.
enum class TextRunWidth { Unknown = 0, OneByte = 1, TwoByte = 2 };

// Reader of binary Word documents: the text parts and the summary
// information, turned into 8-bit text in the code page of the text's language,
// or, with KeepUnicode, into real characters.
class TMSWordDocument : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString About READ About WRITE SetAbout)
    Q_PROPERTY(bool ConvertSysCharacters READ ConvertSysCharacters WRITE SetConvertSysCharacters)
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(TSMWordSummaryInformation* SummaryInformation READ SummaryInformation WRITE
                   SetSummaryInformation)
    Q_PROPERTY(int DocVersion READ DocVersion WRITE SetDocVersion)
    Q_PROPERTY(bool ParseHistory READ ParseHistory WRITE SetParseHistory)
    Q_PROPERTY(bool KeepUnicode READ KeepUnicode WRITE SetKeepUnicode)

public:
    explicit TMSWordDocument(QObject* AOwner = nullptr);

    QString About() const { return QStringLiteral("1.29"); }
    void SetAbout(const QString&) {} // a fixed version text
    bool ConvertSysCharacters() const { return FConvertSysCharacters; }
    void SetConvertSysCharacters(bool value) { FConvertSysCharacters = value; }
    QString FileName() const { return FFileName; }
    void SetFileName(const QString& value);
    TSMWordSummaryInformation* SummaryInformation() const { return FSummaryInformation; }
    void SetSummaryInformation(const TSMWordSummaryInformation* value);
    int DocVersion() const { return FDocVersion; }
    void SetDocVersion(int value) { FDocVersion = value; }
    bool ParseHistory() const { return FParseHistory; }
    void SetParseHistory(bool value) { FParseHistory = value; }
    // False: the text lists hold code-page bytes (GetText). True: they hold the
    // characters themselves (UnicodeText): two-byte text as stored, one-byte
    // text decoded from the language's code page.
    bool KeepUnicode() const { return FKeepUnicode; }
    void SetKeepUnicode(bool value) { FKeepUnicode = value; }

    TMSWordConvertSysCharEvent OnConvertSysChar;

    TWideStrings& MainText() { return FMainText; }
    TWideStrings& Macros() { return FMacros; }
    TWideStrings& Footnotes() { return FFootnotes; }
    TWideStrings& Headers() { return FHeaders; }
    TWideStrings& Annotations() { return FAnnotations; }
    TWideStrings& Endnotes() { return FEndnotes; }
    TWideStrings& HeaderTextBoxes() { return FHeaderTextBoxes; }

    // Reads the document FileName names.
    void Execute();
    // Reads a document: afterwards the text lists, SummaryInformation and
    // DocVersion hold its content. Raises EMSWordError, naming the file, when
    // it is missing, is no compound file, cannot be opened, lists no
    // "WordDocument" stream or cannot read the bytes its streams claim; and
    // when a piece lies outside its stream. An encrypted document gives a
    // message and no text.
    void LoadFromFile(const QString& Name);
    // The same for a document held in memory.
    void LoadFromBuffer(const QByteArray& Data);

    // The piece table of the last "WordDocument" stream read: PieceCount + 1
    // character positions and PieceCount descriptors.
    quint32 PieceCount() const { return quint32(FPieces.size()); }
    const std::vector<quint32>& PieceCps() const { return FPieceCps; }
    const std::vector<TPCD>& Pieces() const { return FPieces; }

    const TWordFib& Fib() const { return FFib; }
    void SetFib(const TWordFib& fib) { FFib = fib; }
    // The language the text is converted for: lidFE for Far East text, else lid.
    quint16 TextLanguageId() const;

    // The open fields as read so far, from the outermost field begin on (each
    // field's begin, instruction, and separator and result once it has one);
    // empty when no field is open. Fields last from one run to the next.
    QByteArray FieldBuffer() const;

    // Converts one run of text and adds it to List as one entry.
    void ConvertText(QByteArray Buffer, TWideStrings& List,
                     TextRunWidth Width = TextRunWidth::Unknown);

    // The replacement of one character. AtEnd: Ch is the run's last character;
    // Next: the character after it, which a row end changes. A field end gives
    // the field's result text; field marks and other control characters give
    // nothing of their own.
    QByteArray ConvertSysChar(quint8 Ch, bool AtEnd, quint8& Next);

private:
    void ClearTextLists();
    void ReadStorage(const CompoundStorage& root);
    void ReadWordDocument(const CompoundStorage& root, CompoundStream& stream);
    void ReadFib(CompoundStream& stream);
    std::unique_ptr<CompoundStream> OpenTableStream(const CompoundStorage& root) const;
    void ReadPieceTable(CompoundStream* table);
    bool ReadPieceDescriptors(CompoundStream& table);
    void UseDefaultPiece();
    void ReadMainText(CompoundStream& stream);
    void ReadPiece(CompoundStream& stream, size_t k, qint64& budget);
    void ReadTextParts(CompoundStream& stream);
    void ReadSummaryInformation(CompoundStream& stream);

    QByteArray ReadChecked(CompoundStream& stream, qint64 offset, qint64 count) const;
    [[noreturn]] void RaiseDamaged(const QString& reason = {}) const;

    void ConvertByteWindows(QByteArray& buffer, QString& out);
    void ConvertSingleBytes(QByteArray& buffer, QString& out);
    void ConvertCodeUnits(const QByteArray& buffer, QString& out);
    void ConvertSpecial(quint8 ch, bool atEnd, quint8& next, QString& out);
    void AppendText(const QString& text, QString& out);
    void AppendCodePageBytes(const QByteArray& bytes, QString& out);
    QString TextOfBytes(const QByteArray& bytes) const;
    QByteArray BytesOfText(const QString& text) const;
    QByteArray FireSysChar(TSMWordSysChar sysChar, const QByteArray& value, QByteArray result);
    QByteArray ResolveField(QByteArray result);

    bool FConvertSysCharacters = true;
    QString FFileName;
    TSMWordSummaryInformation* FSummaryInformation;
    int FDocVersion = 0;
    bool FParseHistory = false;
    bool FKeepUnicode = false;

    TWideStrings FMainText;
    TWideStrings FMacros;
    TWideStrings FFootnotes;
    TWideStrings FHeaders;
    TWideStrings FAnnotations;
    TWideStrings FEndnotes;
    TWideStrings FHeaderTextBoxes;

    TWordFib FFib;

    // A field being read: its instruction, and its result once the separator
    // has come. Fields nest; the innermost is last.
    struct OpenField {
        QString instruction;
        QString result;
        bool separated = false;
    };
    std::vector<OpenField> FOpenFields;
    // Fields nested deeper still: only whether each has had its separator.
    std::vector<bool> FExcessFields;
    int FExcessInstructions = 0; // of them, those still in their instruction
    int FCodePage = 1252;        // of the run being converted

    std::vector<quint32> FPieceCps;
    std::vector<TPCD> FPieces;
    bool FDefaultPiece = false; // the pieces are the whole text, of unknown width
    QString FReadingName;       // the document being read, for messages
};
