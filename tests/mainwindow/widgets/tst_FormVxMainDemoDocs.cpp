#include "mainwindow/widgets/FormVxMain.h"

#include "archive/VxArchive.h"
#include "foundation/program/ProgramContext.h"
#include "foundation/settings/Configuration.h"
#include "mainwindow/datamodule/DModul.h"
#include "platform/data/DbConnection.h"
#include "tests/support/ScriptedUserInterface.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestFixtures.h"
#include "tests/support/WidgetTestMain.h"

#include <QDir>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using vxtest::scriptedUi;
using vxtest::writeFile;

// The first start imports the sample documents beside the program, on the
// first client installation only.
class TestFormVxMainDemoDocs : public QObject {
    Q_OBJECT

    QString m_programDir;

private Q_SLOTS:
    void initTestCase() {
        program().UserName = u"anna"_s;
        m_programDir = program().ProgramDir;
    }
    void cleanup() {
        program().SetConfiguration(nullptr);
        program().ProgramDir = m_programDir;
        QCOMPARE(scriptedUi().unexpected(), 0);
    }

    void testFirstStartImportsTheSamples_data() {
        QTest::addColumn<bool>("firstClient");
        QTest::addColumn<bool>("withSamples");
        QTest::addColumn<int>("documents");
        QTest::newRow("first client with samples") << true << true << 1;
        QTest::newRow("another client") << false << true << 0;
        QTest::newRow("no sample file") << true << false << 0;
    }
    void testFirstStartImportsTheSamples() {
        QFETCH(bool, firstClient);
        QFETCH(bool, withSamples);
        QFETCH(int, documents);
        scriptedUi().clear();
        vxtest::TestEnvironment::clearRegistry();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        program().ProgramDir = dir.filePath(u"programm"_s) + u'/';
        QVERIFY(QDir().mkpath(program().ProgramDir));
        if (withSamples)
            QVERIFY(writeFile(program().ProgramDir + u"Examples/Import.xml"_s, R"(<xml
 xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00C04FD2A9AF' xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'
 xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>
<s:Schema id='RowsetSchema'><s:ElementType name='row' content='eltOnly'>
<s:AttributeType name='FILENAME' rs:number='1'><s:datatype dt:type='string' dt:maxLength='254'/></s:AttributeType>
<s:AttributeType name='DOCTYPE' rs:number='2'><s:datatype dt:type='string' dt:maxLength='1'/></s:AttributeType>
<s:AttributeType name='NAME' rs:number='3'><s:datatype dt:type='string' dt:maxLength='50'/></s:AttributeType>
</s:ElementType></s:Schema>
<rs:data><z:row FILENAME='(internes Dokument)' DOCTYPE='O' NAME='Erste Notiz'/></rs:data></xml>
)"));

        TDModul dm;
        auto config = std::make_shared<TConfiguration>(false);
        config->CommonFilesPath = dir.filePath(u"neu"_s) + u'/';
        config->FirstRun = true;
        config->FirstClient = firstClient;
        program().SetConfiguration(config);
        {
            TFormVxMain window(dm, {});
            window.DelayedStartUp();
            QVERIFY(dm.DocArchive()->IsConnected());
            QCOMPARE(dm.DocArchive()
                         ->Connection()
                         ->scalar(u"SELECT COUNT(*) FROM DOCUMENT WHERE NAME = 'Erste Notiz'"_s)
                         .toInt(),
                     documents);
        }
    }
};

VX_TEST_MAIN_WIDGETS(TestFormVxMainDemoDocs)
#include "tst_FormVxMainDemoDocs.moc"
