#pragma once

#include <memory>
#include <optional>
#include <string>

#include "bridge/EUExBase.h"
#include "platform/Dialogs.h"

namespace tessera {

// The script object uexPay: starts a payment through the payment client and reports its
// progress and result to the page as uexPay.onStatus(status, message).
//
// The order is built from the widget's merchant data (wgtRes/payConfig.txt), signed with
// the merchant's key and handed to the client by opening its URL scheme. The client comes
// back with a launch URL carrying a signed result; the application hands every launch URL
// to parseURL, which answers the paying page. A result counts as paid only when its
// signed text says success for the order waiting for it, and only once.
class EUExPay : public EUExBase {
  public:
    explicit EUExPay(PageChannel& page);
    ~EUExPay() override;
    static const MethodTable kMethods;
    static constexpr ServiceSet kServices = {Service::MainLoop, Service::Dialogs};

    // payWithTradNum:subject:body:totalFree:
    void payWithTradNum(const std::optional<std::string>& orderNumber,
                        const std::optional<std::string>& goodName,
                        const std::optional<std::string>& goodDescribution,
                        const std::optional<std::string>& totalPrice);

    // The page goes: a result that comes later is answered to the front page instead, and
    // the install dialog closes.
    void clean() override;

    // The result road, for every URL that opens the application. Answers whether the URL
    // carried a payment result (then the paying page, or the front page when that page has
    // gone, heard uexPay.onStatus). `frontPage` may be null.
    static bool parseURL(const std::string& url, PageChannel* frontPage);

    static constexpr const char* kStatusEvent = "uexPay.onStatus";
    static constexpr const char* kIncomplete = "支付插件不完整";
    static constexpr const char* kPaying = "支付中";
    static constexpr const char* kInstallMessage = "您还没有安装支付宝的客户端，请先装。";

  private:
    // openAliPay: whether the order was handed over.
    bool openAliPay(const std::optional<std::string>& orderNumber, const std::string& goodName,
                    const std::string& goodDescribution, const std::string& totalPrice);
    void showInstallDialog();

    std::unique_ptr<DialogHandle> installDialog_;
};

}  // namespace tessera
