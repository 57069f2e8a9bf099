#pragma once
#include <QString>

#include <vector>

// The UPI payment QR code printed beside the bank details: a UPI payment URI for the payee and
// amount, and the modules of its QR code.
namespace qv::pdf {

// "upi://pay?pa=<upiId>&pn=<payee>&am=<amount>&tn=<note>&cu=INR", values percent-encoded but for
// "@", the amount with two decimals (left out when not above zero), the note (what the payment is
// for, shown by the payer's app) left out when blank. Empty when the UPI ID is blank.
QString upiPaymentUri(const QString& upiId, const QString& payeeName, double amount, const QString& note = {});

// A QR code as square modules, row by row, true for dark; no quiet zone.
struct QrModules {
    int size = 0;
    std::vector<bool> dark;
    bool isDark(int x, int y) const { return dark[static_cast<size_t>(y * size + x)]; }
};

// The QR code of the text (error correction level M); size 0 when it cannot be encoded.
QrModules encodeQr(const QString& text);

} // namespace qv::pdf
