#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>

// messier.lst and ngc.lst: 128-byte little-endian records, no header. The
// program reads exactly MessierCount and NgcCount records of them.
inline constexpr int ObjectRecordSize = 128, MessierCount = 110, NgcCount = 8183;

struct ObjectRecord
{
    qint32 Number = 0;      // the Messier number the search compares (Messier table)
    QString Designation;    // the NGC designation the search compares (NGC table), 10 bytes
    QString LineOneText;    // after the number on the first line of the object text, 48
    QString LineTwoText;    // opens the second line, 24
    QString BracketText;    // in parentheses after LineTwoText, 16
    QByteArray filler;      // 6 bytes, kept as read
    double RaHours = 0;
    double DecDeg = 0;      // negative south

    // The whole record as read, which encodeObjectRecord writes the fields
    // over, so the bytes after each text survive a rewrite; empty for a new
    // record and for one whose fields give back every byte over zeros.
    QByteArray bytes;
};

namespace objectcatalogue {
inline constexpr const char *MessierFileName = "messier.lst";
inline constexpr const char *NgcFileName = "ngc.lst";
} // namespace objectcatalogue

// `record` points at exactly ObjectRecordSize bytes.
ObjectRecord decodeObjectRecord(const char *record);
QByteArray encodeObjectRecord(const ObjectRecord &record);

// One object catalogue of a fixed number of records, kept as the file holds
// them and decoded when asked for: reading 8,183 records costs one block of
// memory instead of tens of thousands of strings, and a search decodes only
// the field it compares. A table never filled holds zero records.
class ObjectTable
{
public:
    explicit ObjectTable(int count) : m_count(count) {}

    int size() const { return m_count; }
    ObjectRecord at(int index) const { return decodeObjectRecord(recordBytes(index)); }
    ObjectRecord first() const { return at(0); }
    ObjectRecord last() const { return at(m_count - 1); }
    // The ObjectRecordSize bytes of record `index` (0 <= index < size()).
    const char *recordBytes(int index) const;

    void set(int index, const ObjectRecord &record);
    // `records` holds exactly size() records.
    void assign(QByteArray records);

private:
    int m_count;
    QByteArray m_bytes; // empty while zero-filled
};

struct ObjectTables
{
    ObjectTable MessierTable{MessierCount};
    ObjectTable NgcTable{NgcCount};
};

// Reads <folder>/messier.lst (exactly 110 records; more bytes are not read)
// and then ngc.lst (exactly 8183) into `tables`, which start zero-filled. A
// missing or short messier.lst leaves both tables zero-filled; a missing or
// short ngc.lst leaves NgcTable zero-filled and MessierTable loaded. Either
// throws KorvaneError with the error text.
void LoadObjectCatalogues(const QString &folder, ObjectTables &tables);

// The last object found: what the survey request uses as the Object line.
struct FoundObjectData
{
    double RaHours = 0;
    double DecDeg = 0;
    QString Text;
};

// The Messier and NGC search. catalogue is "Messier" or "NGC" exactly (any
// other text searches nothing). Messier: the text without blanks and letters
// M compared with each record's Number in decimal. NGC: the text in upper case
// compared with each trimmed Designation; every match asks `confirm` the
// ngcQuestionText and counts only when it returns true (OK); the last one
// accepted wins. Empty designations are skipped. ra, dec and found are
// written only on a match; returns whether there was one.
bool SearchObject(const ObjectTables &tables, const QString &catalogue, const QString &searchText,
                  const std::function<bool(const QString &question)> &confirm,
                  double &ra, double &dec, FoundObjectData &found);

// "Found Object:\r\nNGC <designation>\r\n<line two> (<bracket>)\r\n<line one>
// \r\n\r\nSlew to RA <ra> Dec <dec> ?", the numbers with three decimals and
// the user's decimal separator.
QString ngcQuestionText(const ObjectRecord &record);
