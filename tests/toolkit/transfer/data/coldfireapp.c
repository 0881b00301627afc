/* A small ColdFire application for the toolkit's tests: it echoes console characters through a
   memory-mapped serial port and keeps a running sum, so that it has code, read-only text,
   initialised data and zeroed data like a real application. It is built, never run. */

#define UART_STATUS (*(volatile unsigned char*)0xF0000104)
#define UART_DATA (*(volatile unsigned char*)0xF000010C)

static const char s_greeting[] = "Ostrakine test application\r\n";

/* Initialised data. */
unsigned long g_counter = 0x12345678;
unsigned short g_table[8] = { 1, 1, 2, 3, 5, 8, 13, 21 };

/* Zeroed data. */
unsigned char g_line[256];
unsigned long g_sum;

#ifdef APP_PAD_FILE
/* Extra initialised bytes that make the image as large as a test needs. */
__asm__(".section .data.pad,\"aw\"\n"
        ".incbin \"" APP_PAD_FILE "\"\n"
        ".previous\n");
#endif

static void PutChar(char c)
{
    while ((UART_STATUS & 0x04) == 0) {
    }
    UART_DATA = (unsigned char)c;
}

static int GetChar(void)
{
    if ((UART_STATUS & 0x01) == 0)
        return -1;
    return UART_DATA;
}

static void PutString(const char* text)
{
    while (*text)
        PutChar(*text++);
}

__attribute__((section(".text.start"), noreturn)) void _start(void)
{
    unsigned int length = 0;
    PutString(s_greeting);
    for (;;) {
        int c = GetChar();
        if (c < 0)
            continue;
        g_sum += (unsigned long)c * g_table[g_counter++ & 7];
        g_line[length++ & 0xFF] = (unsigned char)c;
        PutChar((char)c);
        if (c == '\r')
            PutString("\n> ");
    }
}
