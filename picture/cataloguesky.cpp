/*
 * Builds FITS header cards for a TAN projection from a catalogue picture's stored sky values, and
 * parses them with PictureWcs::fromHeader, the path FITS headers take.
 */
#include "cataloguesky.h"

namespace {

QByteArray card(const char *keyword, const QByteArray &value)
{
    // The keyword fills columns 1 to 8 and "= " follows; the value is right-justified to 20
    // characters, then the card is padded or cut to 80.
    QByteArray text = QByteArray(keyword).leftJustified(8, ' ') + "= " + value.rightJustified(20, ' ');
    return text.leftJustified(80, ' ', true);
}

QByteArray text(const char *value)
{
    return QByteArray("'") + value + "'";
}

QByteArray real(double value)
{
    // Seventeen significant digits give the double back exactly.
    return QByteArray::number(value, 'E', 16);
}

} // namespace

QByteArray catalogueWcsCards(const cataloguewcs::PictureSky &sky)
{
    QByteArray cards;
    cards += card("WCSAXES", "2");
    cards += card("CTYPE1", text("RA---TAN"));
    cards += card("CTYPE2", text("DEC--TAN"));
    cards += card("RADESYS", text("ICRS"));
    cards += card("CRVAL1", real(sky.crval1));
    cards += card("CRVAL2", real(sky.crval2));
    cards += card("CRPIX1", real(sky.crpix1));
    cards += card("CRPIX2", real(sky.crpix2));
    cards += card("CD1_1", real(sky.cd1_1));
    cards += card("CD1_2", real(sky.cd1_2));
    cards += card("CD2_1", real(sky.cd2_1));
    cards += card("CD2_2", real(sky.cd2_2));
    // END closes the header, padded to a full card.
    cards += QByteArray("END").leftJustified(80, ' ');
    return cards;
}

PictureWcs catalogueWcs(const cataloguewcs::PictureSky &sky, QSize picture)
{
    // A picture whose size differs from the stored one gets no coordinates.
    if (picture.width() != sky.width || picture.height() != sky.height)
        return PictureWcs::none({});
    return PictureWcs::fromHeader(catalogueWcsCards(sky), sky.width, sky.height);
}
