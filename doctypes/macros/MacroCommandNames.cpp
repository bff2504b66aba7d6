#include "doctypes/macros/MacroCommandNames.h"

#include "doctypes/macros/MacroEngine.h"
#include "doctypes/macros/MacroFiles.h"
#include "doctypes/macros/MacroValueItems.h"

#include <QSet>

namespace {

// The families of commands, each with its names and, once it is built, the
// routine that registers its commands. A new family fills in its routine here.
struct MacroCommandFamily {
    const char* what;
    const char* const* names;
    void (*registerCommands)(MacroEngine& engine);
};

const char* const ValueNames[] = {
    "appl",     "applcmd",  "chr",     "currapplexe", "currdocfilename", "dest", "doc",  "docarch",
    "docblobs", "document", "docvers", "fileext",     "format",          "os",   "self", "source",
    "template", "todo",     nullptr};
const char* const MacroFileNames[] = {"executemacrofile", "exit", "includemacrofile", nullptr};
const char* const DocumentNames[] = {"adddoc",
                                     "adddocex",
                                     "addtodo",
                                     "copydocfile",
                                     "createdocfromtemplate",
                                     "dbcheckfieldvalue",
                                     "dblocate",
                                     "dboperation",
                                     "dbsearch",
                                     "dbsetfield",
                                     "execsql",
                                     "ftigetfirstcrspword",
                                     "ftigetword",
                                     "importfile",
                                     "opendocumentdatabase",
                                     "readidentno",
                                     "recordcount",
                                     "vxdbfielddoc",
                                     nullptr};
const char* const FileNames[] = {"calculate",
                                 "changedir",
                                 "copyfile",
                                 "createdir",
                                 "createlnkfile",
                                 "deletefile",
                                 "execdirdlg",
                                 "execinputquery",
                                 "execopendlg",
                                 "execprintdlg",
                                 "execsavedlg",
                                 "fileattr",
                                 "getbackupfilename",
                                 "getfirstexistingfile",
                                 "getfirstnotempty",
                                 "getprivvar",
                                 "messagedlg",
                                 "opendlg",
                                 "processmessages",
                                 "readlnfile",
                                 "readshortcuturl",
                                 "savedlg",
                                 "setprivvar",
                                 "stringreplace",
                                 "wait",
                                 "waitforfile",
                                 "writelnfile",
                                 nullptr};
const char* const SettingsNames[] = {"adminini",
                                     "createkey",
                                     "dev_setusername",
                                     "inifilereadstr",
                                     "minimizeapplication",
                                     "readadminini",
                                     "registryreadint",
                                     "registryreadstr",
                                     "registrywriteint",
                                     "registrywritestr",
                                     "sendkey",
                                     "sendkeystr",
                                     "sendmouseclick",
                                     "setactiveapplication",
                                     "setstayontop",
                                     "shellexecute",
                                     "showapplication",
                                     "winapi",
                                     nullptr};
const char* const AutomationNames[] = {"acroexchgettextfromrect",
                                       "comcreatenewdocument",
                                       "createmapiemail",
                                       "excelgetcell",
                                       "excelsetcell",
                                       "lotusnotescreateemail",
                                       "lotusnotescreateemaildraft",
                                       "lotusnotesopendocument",
                                       "oledocumentsummaryinformation",
                                       "olesummaryinformation",
                                       "oleuserdefinedproperties",
                                       "outlookcreateemail",
                                       "outlookopenemail",
                                       "printexdlg",
                                       "printprnfile",
                                       "setcomapplname",
                                       "viewemail",
                                       nullptr};
const char* const CadNames[] = {"acadarchiveupdateattributes",
                                "acadcomnewdwg",
                                "acadgetattributes",
                                "acadsetattributes",
                                "dxfcreateframe",
                                "imgextractmetawords",
                                "imggetcomment",
                                "imggetexif",
                                "imggetexifsummary",
                                "imggetiptc",
                                "imggetthumbnaildata",
                                "imgwriteiptc",
                                "imgwritemetadatatofile",
                                "megacreateframe",
                                "traausmodifieddwg",
                                nullptr};
const char* const ApiNames[] = {"vxapi", nullptr};
const char* const DdeNames[] = {"ddecloselink", "ddeopenlink",    "ddesendline",
                                "ddesendmacro", "ddesetexeparam", nullptr};

const MacroCommandFamily Families[] = {
    {"values, formats and table fields", ValueNames, &RegisterMacroValueItems},
    {"macro files", MacroFileNames, &RegisterMacroFileCommands},
    {"documents, data sets and the full-text index", DocumentNames, nullptr},
    {"files, folders, dialogs and variables", FileNames, nullptr},
    {"settings, windows, keys and programs", SettingsNames, nullptr},
    {"automation of other programs, mail and printing", AutomationNames, nullptr},
    {"CAD drawings and image metadata", CadNames, nullptr},
    {"API commands", ApiNames, nullptr},
    {"DDE", DdeNames, nullptr},
};

const QSet<QString>& allNames() {
    static const QSet<QString> names = [] {
        QSet<QString> set;
        for (const MacroCommandFamily& family : Families) {
            for (const char* const* name = family.names; *name; ++name)
                set.insert(QString::fromLatin1(*name));
        }
        return set;
    }();
    return names;
}

} // namespace

bool isMacroCommandName(const QString& Name) {
    return allNames().contains(Name) || Name.startsWith(QLatin1String("registryread")) ||
           Name.startsWith(QLatin1String("registrywrite"));
}

void RegisterMacroCommandFamilies(MacroEngine& Engine) {
    for (const MacroCommandFamily& family : Families) {
        if (family.registerCommands)
            family.registerCommands(Engine);
    }
}
