#include "plugins/device/EUExPay.h"

#include <chrono>
#include <utility>

#include "platform/MainLoop.h"
#include "platform/Platform.h"
#include "plugins/device/AliPay.h"
#include "util/AppEnvironment.h"
#include "util/Log.h"
#include "widget/WWidget.h"

namespace tessera {

namespace {

constexpr int kStatusPaid = 0;
constexpr int kStatusPaying = 1;
constexpr int kStatusNotPaid = 2;
constexpr int kStatusIncomplete = 3;
constexpr std::string_view kSuccessCode = "9000";

// The order handed over last and not answered yet. Only one payment waits at a time: a
// new order replaces the earlier one, whose result then no longer counts as paid.
struct PendingPayment {
    std::string tradeNo;
    std::string totalFee;
    // The paying widget's key for the payment service's signature (taken when the order
    // was made, so a result is never checked with the key of whichever widget is in front).
    std::string publicKey;
    // The plug-in of the paying page while that page is shown; null once it has gone.
    EUExPay* payer = nullptr;
    // Whether a result already counted as paid: the same result again is a replay.
    bool settled = false;
};

std::optional<PendingPayment>& pendingPayment() {
    static std::optional<PendingPayment> pending;
    return pending;
}

void forgetPayer(const EUExPay* plugin) {
    if (auto& pending = pendingPayment(); pending && pending->payer == plugin) {
        pending->payer = nullptr;
    }
}

int64_t unixSecondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Whether the result says, under the payment service's signature, that the pending order
// was paid.
bool paidByResult(const PayResult& result, const PendingPayment& pending) {
    if (result.signType != "RSA" || pending.publicKey.empty() ||
        !rsaVerify(pending.publicKey, result.result, result.sign)) {
        return false;
    }
    return signedResultField(result.result, "resultStatus") == std::string(kSuccessCode) &&
           signedResultField(result.result, "out_trade_no") == pending.tradeNo &&
           signedResultField(result.result, "total_fee") == pending.totalFee;
}

}  // namespace

const MethodTable EUExPay::kMethods = MethodTable::of<EUExPay>({
    {"pay", 0, &EUExPay::payWithTradNum},
});

EUExPay::EUExPay(PageChannel& page) : EUExBase(page, kMethods) {}

EUExPay::~EUExPay() {
    forgetPayer(this);
}

void EUExPay::clean() {
    installDialog_.reset();
    forgetPayer(this);
}

void EUExPay::payWithTradNum(const std::optional<std::string>& orderNumber,
                             const std::optional<std::string>& goodName,
                             const std::optional<std::string>& goodDescribution,
                             const std::optional<std::string>& totalPrice) {
    const bool handedOver = goodName && goodDescribution && totalPrice &&
                            openAliPay(orderNumber, *goodName, *goodDescribution, *totalPrice);
    if (handedOver) {
        fireEvent(kStatusEvent, {kStatusPaying, kPaying});
    } else {
        fireEvent(kStatusEvent, {kStatusIncomplete, kIncomplete});
    }
}

// 1. The merchant data of the page's widget.
// 2. The order: the page's order number (or the clock), the goods texts decoded once more.
// 3. The order text signed with the merchant's key.
// 4. The signed order handed to the payment client through its URL scheme, with the
//    application's own scheme for the way back; without a client, the install dialog.
bool EUExPay::openAliPay(const std::optional<std::string>& orderNumber, const std::string& goodName,
                         const std::string& goodDescribution, const std::string& totalPrice) {
    std::shared_ptr<WWidget> widget = page().pageWidget();
    if (!widget) {
        return false;
    }
    Result<PayConfig> config = PayConfig::load(*widget);
    if (!config) {
        NSLog("uexPay.pay: %@", config.error());
        return false;
    }
    PayOrder order{config->partner,
                   config->seller,
                   tradeNumber(orderNumber, unixSecondsNow()),
                   orderText(goodName),
                   orderText(goodDescribution),
                   totalPrice,
                   config->notifyUrl};
    if (!order.valuesAreQuotable()) {
        NSLog("uexPay.pay: an order value holds a double quote; nothing was handed over");
        return false;
    }
    const std::string text = order.text();
    Result<std::string> signature = rsaSign(config->privateKey, text);
    if (!signature) {
        NSLog("签名错误！");
        return false;
    }

    const std::string clientScheme =
        AppEnvironment::current().settings().paymentClientScheme().value_or("");
    MainLoop* loop = platform().mainLoop;
    if (clientScheme.empty() || !loop || !loop->canOpenUrl(clientScheme + "://pay")) {
        showInstallDialog();
        return false;
    }
    const std::vector<std::string> schemes = AppEnvironment::current().infoList().urlSchemes();
    const std::optional<std::string> appScheme =
        schemes.empty() ? std::nullopt : std::optional<std::string>(schemes.front());
    if (!loop->openUrl(handOverUrl(clientScheme, signedOrder(text, *signature), appScheme))) {
        return false;
    }
    pendingPayment() = PendingPayment{order.tradeNo, order.totalFee, config->publicKey, this};
    return true;
}

// The one button opens the client's store page; Escape closes the dialog and opens nothing.
void EUExPay::showInstallDialog() {
    Dialogs* dialogs = platform().dialogs;
    if (!dialogs) {
        return;
    }
    // Escape closes the notice and opens nothing: the page has had its answer already.
    AlertRequest request{.title = "提示",
                         .message = kInstallMessage,
                         .buttons = {"确定"},
                         .closesWithoutAnswer = true};
    installDialog_ = dialogs->showAlert(request, [](int button, const std::string&) {
        const std::string store =
            AppEnvironment::current().settings().paymentStorePage().value_or("");
        MainLoop* loop = platform().mainLoop;
        if (button == 0 && !store.empty() && loop) {
            loop->openUrl(store);
        }
    });
}

// 1. Only a URL of the host "safepay" with a result counts.
// 2. Success (9000) is paid only when the paying widget's key verifies the signed text and
//    that text says success for the pending order's trade number and amount; the order is
//    then settled, so the same result replayed answers 3. Any other code is 2.
// 3. The paying page hears it while it is shown, else the page in front.
bool EUExPay::parseURL(const std::string& url, PageChannel* frontPage) {
    std::optional<PayResult> result = PayResult::fromUrl(url);
    if (!result) {
        return false;
    }
    std::optional<PendingPayment>& pending = pendingPayment();
    PageChannel* target = pending && pending->payer ? &pending->payer->page() : frontPage;
    int status = kStatusNotPaid;
    if (result->resultStatus == kSuccessCode) {
        const bool paid = pending && !pending->settled && paidByResult(*result, *pending);
        status = paid ? kStatusPaid : kStatusIncomplete;
        if (paid) {
            pending->settled = true;
        }
    }
    if (target) {
        target->evaluateScript(
            guardedCall(kStatusEvent, {status, result->memo}, CallEnd::Semicolon));
    }
    return true;
}

}  // namespace tessera
