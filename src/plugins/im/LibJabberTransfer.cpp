// Chat messages and file transfer once logged in: stream initiation offers and in-band
// bytestreams, both ways.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "plugins/im/LibJabber.h"

namespace tessera {

namespace {

// Every sent file takes the next number, shared by all clients of the process.
int gFileSendCounter = 0;

// Compared in full with the profile of an incoming offer; an offer with another profile is
// dropped.
constexpr std::string_view kFileTransferProfile =
    "http://jabber.org/protocol/si/profile/file-transfer";

// The data of a sent file is produced while fewer bytes than this wait to be written,
// so memory stays flat whatever the file's size.
constexpr size_t kSendQueueHighWater = 256 * 1024;

}  // namespace

// Lists the states without a default so that the compiler can warn when a new one is not sorted
// here. The final return covers values outside the enumeration.
bool LibJabber::sending(TransferState state) {
    switch (state) {
        case kOfferSent:
        case kOpenSent:
        case kSendingData:
            return true;
        case kNoTransfer:
        case kOfferReceived:
        case kOfferAccepted:
        case kStreamOpened:
        case kDataArriving:
        case kFileComplete:
        case kFileFailed:
            return false;
    }
    return false;
}

// A complete or failed file no longer counts as receiving although the sender's close is still to
// come, so a new offer can be taken before that close.
bool LibJabber::receiving(TransferState state) {
    switch (state) {
        case kOfferReceived:
        case kOfferAccepted:
        case kStreamOpened:
        case kDataArriving:
            return true;
        case kNoTransfer:
        case kOfferSent:
        case kOpenSent:
        case kSendingData:
        case kFileComplete:
        case kFileFailed:
            return false;
    }
    return false;
}

// Offers a file; its data goes out only after the receiver has accepted the offer and then the
// bytestream. The file must be a regular one of 1 to 2147483647 bytes, and no other transfer may
// be in progress, otherwise the delegate hears of the failure at once.
void LibJabber::jabberSendFile(const std::string& filePath, const std::string& toUser) {
    struct stat info {};
    bool usable = ::stat(filePath.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
                  info.st_size > 0 && info.st_size <= INT32_MAX;
    if (!usable || jabberStatus != kLoggedIn || jabberFTStatus != kNoTransfer) {
        delegate_.jabberSendFileFailed();
        return;
    }
    // Raised before the offer is built, because handleLoggedIn recognises the answer by comparing
    // its id with this counter.
    ++requestCounter_;
    ++gFileSendCounter;
    // Only the last path component is sent: "/tmp/a.txt" gives "a.txt". Without a slash, rfind
    // returns npos, and adding 1 wraps to 0, which keeps the whole name.
    std::string filename = filePath.substr(filePath.rfind('/') + 1);
    // The stream id is the same number that goes into the offer, so the later open request, data
    // and close refer to the stream the receiver agreed to.
    fileSend = {filename, filePath, toUser, std::to_string(gFileSendCounter),
                static_cast<long long>(info.st_size)};
    send(package_.getFTNegotiationPackage(toUser, requestCounter_, gFileSendCounter, filename,
                                          info.st_size));
    jabberFTStatus = kOfferSent;
}

// Takes effect only while an offer waits for its answer. An existing file at the path is removed
// first: saveDataToFile opens without truncating, so the tail of a longer old file would otherwise
// remain behind the new data.
void LibJabber::jabberAcceptReceiveFile(const std::string& savePath) {
    if (jabberFTStatus != kOfferReceived) {
        return;
    }
    fileReceive.savePath = savePath;
    ::unlink(savePath.c_str());
    send(package_.getFTNegotiationResponsePackage(name, fileReceive.from, fileReceive.id));
    jabberFTStatus = kOfferAccepted;
}

void LibJabber::jabberRefuseReceiveFile() {
    if (jabberFTStatus != kOfferReceived) {
        return;
    }
    // The refusal needs the sender and request id from fileReceive, so the record is cleared only
    // afterwards.
    send(package_.getFTNegotiationRefusePackage(name, fileReceive.from, fileReceive.id));
    jabberFTStatus = kNoTransfer;
    fileReceive = {};
}

void LibJabber::handleLoggedIn(const SIStanza& stanza) {
    switch (stanza.xmlType) {
        case SIStanza::kChatMessage:
            delegate_.jabberReceiveMessageCallback(stanza.nBody, stanza.nDest);
            return;
        case SIStanza::kIqResult:
            // Only the answer to the latest request counts. The transfer state then tells which
            // request that was; in kSendingData neither branch applies, so acknowledgements of
            // data blocks change nothing.
            if (stanza.nID != std::to_string(requestCounter_)) {
                return;
            }
            if (jabberFTStatus == kOfferSent) {
                // The receiver took the offer: open the bytestream.
                ++requestCounter_;
                send(package_.getFTSessionRequestPackage(name, fileSend.dest, requestCounter_,
                                                         fileSend.sid));
                jabberFTStatus = kOpenSent;
            } else if (jabberFTStatus == kOpenSent) {
                // The file is opened only now that the receiver has accepted the bytestream, so a
                // refused offer never holds a descriptor.
                sendFile_ = UniqueFd(::open(fileSend.filepath.c_str(), O_RDONLY | O_CLOEXEC));
                if (!sendFile_.isOpen()) {
                    jabberFTStatus = kNoTransfer;
                    fileSend = {};
                    delegate_.jabberSendFileFailed();
                    return;
                }
                sendSeq_ = 0;
                jabberFTStatus = kSendingData;
                sendNextBlocks();
            }
            return;
        case SIStanza::kIqError:
            // A refusal of either the offer or the open request ends the transfer in the same way,
            // before any data has been read.
            if (stanza.nID == std::to_string(requestCounter_) &&
                (jabberFTStatus == kOfferSent || jabberFTStatus == kOpenSent)) {
                jabberFTStatus = kNoTransfer;
                fileSend = {};
                delegate_.jabberSendFileFailed();
            }
            return;
        case SIStanza::kIqSet:
            handleIncomingSet(stanza);
            return;
        default:
            // Pings and everything else get no answer.
            return;
    }
}

// Writes the next blocks of the file being sent while the connection has room; the
// rest follows when the queue has drained (connectionHasRoom).
void LibJabber::sendNextBlocks() {
    // State, socket and queue are tested again before each block, so the loop stops if a send ends
    // the transfer or drops the connection. Returning with the state still kSendingData is the
    // pause that connectionHasRoom later resumes; the descriptor's read position marks where to go
    // on.
    while (jabberFTStatus == kSendingData && socket_ &&
           socket_->queuedBytes() < kSendQueueHighWater) {
        char block[kSendBlockSize];
        ssize_t got = ::read(sendFile_.get(), block, sizeof block);
        if (got > 0) {
            ++requestCounter_;
            // A full block of 512 bytes becomes 684 base64 characters. The mask keeps the sequence
            // number within the 16 bits that in-band bytestreams allow: after 65535 comes 0, which
            // happens once 32 MiB have been sent in full blocks.
            send(package_.getFTSendDataPackage(
                name, fileSend.dest, requestCounter_, fileSend.sid,
                base64(std::string_view(block, static_cast<size_t>(got))), sendSeq_ & 0xFFFF));
            ++sendSeq_;
            continue;
        }
        // Reached at the end of the file (got is 0) or on a read error (got is negative); the
        // descriptor is finished with in both cases.
        sendFile_.reset();
        if (got < 0) {
            jabberFTStatus = kNoTransfer;
            fileSend = {};
            delegate_.jabberSendFileFailed();
            return;
        }
        // The close request needs the receiver and stream id, so fileSend is cleared after it is
        // built. Success is reported once the close has been handed to send, without waiting for
        // its answer.
        ++requestCounter_;
        send(package_.getFTSessionClosePackage(name, fileSend.dest, requestCounter_, fileSend.sid));
        fileSend = {};
        jabberFTStatus = kNoTransfer;
        delegate_.jabberSendFileSuccess();
        return;
    }
}

void LibJabber::connectionHasRoom() {
    // Room can also be reported when no file is being sent, and then there is nothing to continue.
    if (jabberFTStatus == kSendingData) {
        sendNextBlocks();
    }
}

// Drives a reception through offer, open, data and close. Requests that do not fit the current
// state are dropped without an answer.
void LibJabber::handleIncomingSet(const SIStanza& stanza) {
    const SIStanza::IqSet& set = stanza.iqSet;
    switch (set.element) {
        case SIStanza::IqSet::kSi:
            if (set.si.profile != kFileTransferProfile || !set.si.hasFile) {
                return;
            }
            // One reception at a time: offers during one are ignored.
            if (receiving(jabberFTStatus)) {
                return;
            }
            // Two ids are kept: set.si.id names the stream and is matched against later requests,
            // while set.id belongs to this request and is needed to accept or refuse it. The save
            // path stays empty until the user accepts.
            fileReceive = {set.si.fileName, {}, set.from, set.si.id, set.id, set.si.fileSize};
            jabberFTStatus = kOfferReceived;
            delegate_.jabberReceiveFileCallback(fileReceive.filename, fileReceive.filesize,
                                                fileReceive.from);
            return;
        case SIStanza::IqSet::kOpen:
            // A bytestream opens only after the user has accepted, and only under the stream id of
            // that offer.
            if (jabberFTStatus != kOfferAccepted || set.open.sid != fileReceive.sid) {
                return;
            }
            send(package_.getFTSessionResponsePackage(name, fileReceive.from, set.id));
            jabberFTStatus = kStreamOpened;
            receivedBytes_ = 0;
            return;
        case SIStanza::IqSet::kData: {
            // The first block arrives in kStreamOpened and later ones in kDataArriving. Once the
            // file is complete or failed, further blocks fall out here.
            if ((jabberFTStatus != kStreamOpened && jabberFTStatus != kDataArriving) ||
                set.data.sid != fileReceive.sid) {
                return;
            }
            std::string bytes = unbase64(set.data.value);
            if (!saveDataToFile(bytes)) {
                closeReceiveFile();
                // The failed state lasts until the sender closes, so the remaining blocks are
                // ignored and the failure is reported once.
                jabberFTStatus = kFileFailed;
                delegate_.jabberReceiveFileFailed();
                return;
            }
            // Added only after the write, because saveDataToFile uses the old count as the file
            // offset.
            receivedBytes_ += static_cast<long long>(bytes.size());
            jabberFTStatus = kDataArriving;
            // Standard senders wait for each block to be acknowledged.
            send(package_.getFTSessionResponsePackage(name, fileReceive.from, set.id));
            // Completion is decided by size, not by the close. A file of 1300 bytes in blocks of
            // 512 reaches counts of 512, 1024 and 1300, and the third block completes it.
            if (receivedBytes_ == fileReceive.filesize) {
                closeReceiveFile();
                jabberFTStatus = kFileComplete;
                delegate_.jabberReceiveFileSuccess();
            }
            return;
        }
        case SIStanza::IqSet::kClose:
            // A close that arrives before the announced size was reached means failure. While the
            // offer is still unanswered there is no stream to close, so the request is ignored.
            if (receiving(jabberFTStatus) && jabberFTStatus != kOfferReceived) {
                send(package_.getFTSessionResponsePackage(name, fileReceive.from, set.id));
                closeReceiveFile();
                fileReceive = {};
                jabberFTStatus = kNoTransfer;
                delegate_.jabberReceiveFileFailed();
            } else if (jabberFTStatus == kFileComplete || jabberFTStatus == kFileFailed) {
                // The outcome was already reported, so the close is only acknowledged and the
                // record cleared.
                send(package_.getFTSessionResponsePackage(name, fileReceive.from, set.id));
                fileReceive = {};
                jabberFTStatus = kNoTransfer;
            }
            return;
        default:
            return;
    }
}

// Writes received data at the received byte count. A block that would make the file
// longer than announced fails and nothing of it is written.
bool LibJabber::saveDataToFile(const std::string& bytes) {
    // With 1300 bytes announced and 1024 received, a block of 512 would reach 1536 and is rejected
    // whole.
    if (receivedBytes_ + static_cast<long long>(bytes.size()) > fileReceive.filesize) {
        return false;
    }
    // Opened with the first block and kept open for the following ones until closeReceiveFile.
    if (!receiveFile_.isOpen()) {
        // The save path's last component is never followed as a link.
        receiveFile_ = UniqueFd(::open(fileReceive.savePath.c_str(),
                                       O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (!receiveFile_.isOpen()) {
            return false;
        }
    }
    size_t written = 0;
    while (written < bytes.size()) {
        // pwrite may store less than asked, so the loop continues behind what was written.
        // Treating 0 as a failure keeps it from spinning without progress.
        ssize_t n = ::pwrite(receiveFile_.get(), bytes.data() + written, bytes.size() - written,
                             receivedBytes_ + static_cast<off_t>(written));
        if (n <= 0) {
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

void LibJabber::closeReceiveFile() {
    receiveFile_.reset();
}

}  // namespace tessera
