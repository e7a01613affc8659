/*
 * Turns file-manager status codes into English text, and errno values into such codes. The two
 * functions chain: a caller passes errno to fsStatusFromErrno and the result to getFSErrorMessage,
 * so that ENOSPC becomes -34 and then "Disk or volume full". Each nonzero status the mapping
 * returns has an entry in the table, so on this path only 0 ends in the fallback text.
 */
#include "platform/os/FSErrorMessage.h"

#include <cerrno>
#include <unordered_map>

// The code is looked up as given, sign included: 43 is not -43 and gets the fallback text. An
// unknown code is not reported in any other way, so a caller can tell it only by the text.
QString getFSErrorMessage(int code)
{
    // Built once, on the first call, under the language's thread-safe initialization, and only
    // read afterwards, so concurrent calls need no lock. Keys have to stay unique, since the map
    // keeps just one of two entries with the same key. Gaps in the numbering, such as -62 and -63,
    // simply lead to the fallback text.
    static std::unordered_map<int, char const*> const texts = {
        {-33, "File directory full"},
        {-34, "Disk or volume full"},
        {-35, "Volume not found"},
        {-36, "I/O error"},
        {-37, "Bad filename or volume name"},
        {-38, "File not open"},
        {-39, "Logical end-of-file reached"},
        {-40, "Attempt to position mark before the start of the file"},
        {-41, "Memory full (open) or file won't fit (load)"},
        {-42, "Too many files open"},
        {-43, "File or directory not found; incomplete pathname"},
        {-44, "Volume is locked through hardware"},
        {-45, "File is locked"},
        {-46, "Volume is locked through software"},
        {-47, "One or more files are open/file is busy/directory is not empty"},
        {-48, "Duplicate filename and version/Destination file already exists/File found instead of folder"},
        {-49, "File already open for writing"},
        {-50, "Invalid value passed in a parameter"},
        {-51, "Invalid reference number"},
        {-52, "Error during GetFPos, PBGetFPosSync or PBGetFPosAsync"},
        {-53, "Volume is offline"},
        {-54, "Permissions error"},
        {-55, "Volume already online"},
        {-56, "No such drive"},
        {-57, "Not a Macintosh disk"},
        {-58, "Volume belongs to an external file system"},
        {-59, "Problem during rename"},
        {-60, "Bad master directory block"},
        {-61, "Read/write permission doesn't allow writing"},
        {-64, "Drive not installed"},
        {-84, "First disk error"},
        {-120, "Directory not found or incomplete pathname"},
        {-121, "Too manu working directories open"},
        {-122, "Attempt to move"},
        {-123, "Volume does not support Desktop Manager - not an HFS volume"},
        {-124, "Server volume has been disconnected"},
        {-127, "Non-hardware internal file system error"},
        {-431, "Foreign file system does not exist"},
        {-432, "File system is busy, cannot be removed"},
        {-433, "Name length not 1 <= length <= 31"},
        {-434, "FSD size incompatible with current FSM vers"},
        {-435, "FSID already exists"},
        {-436, "FSM version incompatible with FSD"},
        {-437, "No alternate stack for HFS CI"},
        {-438, "Unknown message passed to FSM"},
        {-503, "Disk driver's hardware was disconnected"},
        {-1300, "File ID not found"},
        {-1301, "File ID already exists"},
        {-1302, "Specified file is a directory"},
        {-1303, "Files on different volumes"},
        {-1304, "Catalog has changed and catalog position record may be invalid"},
        {-1306, "Can't exchange a file with itself"},
        {-1307, "File ID is dangling or doesn't match with the file number"},
        {-1308, "_Mount allows only remounts and doesn't get one"},
        {-1309, "File's EOF, offset, mark, or size is too big"},
        {-1310, "File or volume is too big for system"},
        {-1311, "Can't eject because volume is in use by VM"},
        {-1327, "FCBRecPtr is not valid"},
        {-1400, "Selector is not recognized by this file system"},
        {-1401, "An FSRef parameter is invalid"},
        {-1402, "A supplied fork name was invalid"},
        {-1403, "A non-optional buffer pointer was null or has invalid size"},
        {-1404, "A file reference number does not correspond to a fork"},
        {-1405, "A bitmap has one or more reserved or undefined bits set"},
        {-1406, "A FSCatalogInfo is null but not optional, or FSCatalogInfoBitmap is not zero"},
        {-1407, "Expected a folder, received something else"},
        {-1409, "Fork does not exist"},
        {-1410, "File or fork name was too long"},
        {-1411, "Missing file or fork name"},
        {-1412, "Reserved or invalid bits in a positionMode field were set"},
        {-1413, "Reserved or invalid bits were set in an FSAllocationFlags parameter"},
        {-1417, "No more items to return"},
        {-1418, "The maximumObjects parameter was zero"},
        {-1419, "Search criteria to FSCatalogSearch was invalid or inconsistent"},
        {-1420, "FSRefs different"},
        {-1421, "Fork already exists"},
        {-1422, "Bad FSOpenIterator flags"},
        {-1423, "FSIterator not found"},
        {-1424, "FSIterator not supported"},
        {-1425, "User quota has been exhausted"},
        {-5000, "Access denied"},
        {-5001, "Further information required to complete AFPLogin call"},
        {-5002, "User authentication method is unknown"},
        {-5003, "Workstation is using an AFP version that the server doesn't recognize"},
        {-5004, "Bitmap contained bits undefined for call"},
        {-5005, "Move destination is offspring of source or root was specified"},
        {-5006, "Requested user permission not possible"},
        {-5007, "Cannot delete non-empty directory"},
        {-5008, "Insufficient free space on volume for operation"},
        {-5009, "Read beyond logical end-of-file"},
        {-5010, "Cannot delete an open file"},
        {-5011, "Cannot create directory on specified volume"},
        {-5012, "Unknown user name/user ID or missing comment / APPL entry"},
        {-5013, "Some or all of requested range is locked by another user"},
        {-5014, "Unexpected error encounted during execution"},
        {-5015, "No more ranges can be locked"},
        {-5016, "Server is not responding"},
        {-5017, "Specified destination file or directory already exists"},
        {-5018, "Specified file or directory does not exist"},
        {-5019, "A specified parameter was out of allowable range"},
        {-5020, "Specified range was not locked"},
        {-5021, "Part of range is already locked"},
        {-5022, "Session closed"},
        {-5023, "User authentication failed"},
        {-5024, "Unsupported AFP call was made"},
        {-5025, "A directory exists with that name/Directory not found/Folder locking not supported by "
                "volume/Object was a file, not a directory"},
        {-5026, "Maximum open file count reached"},
        {-5027, "Server is shutting down"},
        {-5028, "AFPRename cannot rename volume"},
        {-5029, "Unknown directory specified"},
        {-5030, "Icon size specified is different from existing icon size"},
        {-5031, "Volume is read-only"},
        {-5032, "Object is M/R/D/W inhibited"},
        {-5033, "The directory contains a share point"},
        {-5034, "File ID not found"},
        {-5035, "File ID already exists"},
        {-5036, "afpDiffVolErr"},
        {-5037, "Catalog has changed"},
        {-5038, "Source and destination files are the same"},
        {-5039, "File ID not found"},
        {-5040, "Tried to change password to the same passsword"},
        {-5042, "Password has expired on server"},
        {-5043, "The directory is inside a shared directory"},
        {-5044, "The folder being shared is inside the trash folder or is being moved there"},
        {-5046, "Password does not conform to server's password policy"},
        {-5047, "User has been authenticated but is already logged in from another machine"},
        {-5048, "Call not allowed"},
        {-5060, "Not a fixed directory ID volume"},
        {-5061, "Maximum number of volumes has been mounted"},
        {-5062, "Volume already mounted"},
        {-5063, "Attempt to log on to a server running on the same machine"},
    };
    auto const it = texts.find(code);
    // The bytes are read as Latin-1, which suits the plain ASCII texts above; an entry with UTF-8
    // accented letters would come out garbled.
    if (it != texts.end())
        return QString::fromLatin1(it->second);
    // The number stays visible so that an unlisted code can still be looked up: -62 gives "Unknown
    // error (Code: -62)".
    return QString("Unknown error (Code: %1)").arg(code);
}

// Several errno values share a status, so the mapping cannot be reversed, and a caller that needs
// the exact cause has to keep the errno itself. It should also save errno right after the failing
// call, because later library calls may change it.
int fsStatusFromErrno(int error)
{
    switch (error) {
    // Without this case success would fall to the default and be reported as an I/O error.
    case 0:
        return 0;
    case ENOENT:
        // ENOENT also arises when a folder in the middle of the path is missing, which the text
        // for -43 covers with "incomplete pathname".
        return -43;
    case EACCES:
    case EPERM:
        // Denied access and an operation that is not permitted at all both end as "Permissions
        // error".
        return -54;
    case EBUSY:
    case ENOTEMPTY:
        // The text for -47 names both situations, the busy file and the directory that is not
        // empty, so one status serves for the two.
        return -47;
    case ENOSPC:
        return -34;
    case EROFS:
        // A read-only file system concerns the whole volume, hence the volume lock and not -45,
        // which speaks of a single file. The errno does not tell a hardware lock (-44) from a
        // software one.
        return -46;
    case EXDEV:
        // The system gives EXDEV when a rename or hard link would cross file systems, which
        // matches "Files on different volumes".
        return -1303;
    case ENAMETOOLONG:
        return -1410;
    default:
        // Whatever has no case, such as EIO or EINVAL, becomes the general "I/O error". A case
        // added above should return a code that the table holds, or the user sees the fallback
        // text.
        return -36;
    }
}
