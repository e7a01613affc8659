#pragma once
// Packet framing: the incremental parser and the message toolkit. No allocation, logging or locking.
#include "camera/protocol/mvn_types.h"

#ifdef __cplusplus
extern "C" {
#endif

int _MVN_get_and_parse_packet_ext(mvn_packet_parser_t* parser, int byte, int destructive);
int MVN_get_and_parse_packet(mvn_packet_parser_t* parser, int byte);
int MVN_get_and_parse_packet_non_destructive(mvn_packet_parser_t* parser, int byte);

int MVN_getVersion(void);
int MVN_prepareForParsing(mvn_msg_ctx_t* ctx, char* message, int32_t length);
int MVN_validateChecksum(mvn_msg_ctx_t* ctx);
int MVN_validateChecksumBinary(mvn_msg_ctx_t* ctx);
int MVN_parseHeader(mvn_msg_ctx_t* ctx, const char* own_name, char* type_out);
char* MVN_getNextToken(mvn_msg_ctx_t* ctx);
int MVN_parseMessage(char* message, int32_t length, const char* own_name, char** sender_out, char* type_out,
                     char** name_out, char** value_out);
int MVN_buildHeader(mvn_msg_ctx_t* ctx, char* buffer, int32_t length, const char* sender, const char* target,
                    char type);
int MVN_addToken(mvn_msg_ctx_t* ctx, const char* token);
int MVN_addChecksum(mvn_msg_ctx_t* ctx);
int MVN_finalizeMessage(mvn_msg_ctx_t* ctx);
char* MVN_copyStringChar(char* destination, const char* source, const char* end);
int MVN_buildMessage(char* buffer, int32_t length, const char* sender, const char* target, char type,
                     const char* name, const char* value, int add_checksum);
int MVN_strcmp(const char* a, const char* b);
size_t MVN_strlcpy(char* destination, const char* source, size_t size);
char* MVN_get_packet(mvn_packet_buffer_t* line, int byte, uint32_t* length_out);

// Whether a byte is written with a "\" in front inside names and tokens.
int _mvn_is_reserved(char c);
// Upper-case hexadecimal digit of a nibble.
char _mvn_hex_digit(unsigned nibble);

#ifdef __cplusplus
}
#endif
