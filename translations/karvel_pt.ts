<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_PT" sourcelanguage="en_US">
<context>
    <name>Backup</name>
    <message>
        <source>Trying to backup to %1</source>
        <translation>A tentar fazer a cópia de segurança para %1</translation>
    </message>
    <message>
        <source>output file already exists</source>
        <translation>o ficheiro de destino já existe</translation>
    </message>
    <message>
        <source>Backup completed successfully to %1</source>
        <translation>Cópia de segurança concluída com sucesso em %1</translation>
    </message>
</context>
<context>
    <name>BreachedHashes</name>
    <message>
        <source>could not open the breached-password file %1: %2</source>
        <translation>não foi possível abrir o ficheiro de palavras-passe divulgadas %1: %2</translation>
    </message>
    <message>
        <source>could not read the breached-password file: %1</source>
        <translation>não foi possível ler o ficheiro de palavras-passe divulgadas: %1</translation>
    </message>
    <message>
        <source>the breached-password file has a line that is not a SHA-1 hash (40 hexadecimal digits), a colon and a count, at byte %1</source>
        <translation>o ficheiro de palavras-passe divulgadas tem uma linha que não é um hash SHA-1 (40 dígitos hexadecimais), dois pontos e uma contagem, no byte %1</translation>
    </message>
    <message>
        <source>the breached-password file is not ordered by hash (the line at byte %1 is out of place)</source>
        <translation>o ficheiro de palavras-passe divulgadas não está ordenado por hash (a linha no byte %1 está fora do lugar)</translation>
    </message>
</context>
<context>
    <name>ComboLists</name>
    <message>
        <source>Value &quot;%1&quot; not found in the ComboBox.</source>
        <translation>Valor &quot;%1&quot; não encontrado na lista.</translation>
    </message>
</context>
<context>
    <name>CsvExport</name>
    <message>
        <source>Could not write %1: %2</source>
        <translation>Não foi possível escrever %1: %2</translation>
    </message>
    <message>
        <source>This file is for importing into Karvel. It is not safe to open in a spreadsheet as it is: a value that begins with =, +, -, @ or a tab can run as a formula. For viewing, write a copy with karvel-cli export --spreadsheet-safe.</source>
        <translation>Este ficheiro serve para importar no Karvel. Não é seguro abri-lo numa folha de cálculo tal como está: um valor que comece por =, +, -, @ ou uma tabulação pode ser executado como fórmula. Para consulta, escreva uma cópia com karvel-cli export --spreadsheet-safe.</translation>
    </message>
</context>
<context>
    <name>CsvImport</name>
    <message>
        <source>the file does not exist</source>
        <translation>o ficheiro não existe</translation>
    </message>
    <message>
        <source>not a file</source>
        <translation>não é um ficheiro</translation>
    </message>
    <message>
        <source>Could not open %1: %2</source>
        <translation>Não foi possível abrir %1: %2</translation>
    </message>
    <message>
        <source>Error importing CSV: %1</source>
        <translation>Erro ao importar o CSV: %1</translation>
    </message>
    <message>
        <source>line %1</source>
        <translation>linha %1</translation>
    </message>
    <message>
        <source>lines %1</source>
        <translation>linhas %1</translation>
    </message>
    <message>
        <source>Rows skipped (fewer than 12 fields): %1 (%2)</source>
        <translation>Linhas ignoradas (menos de 12 campos): %1 (%2)</translation>
    </message>
    <message>
        <source>Rows cut to their first 12 fields (more than 12): %1 (%2)</source>
        <translation>Linhas cortadas nos 12 primeiros campos (mais de 12): %1 (%2)</translation>
    </message>
    <message>
        <source>Records added: %1 (%2 CSV)</source>
        <translation>Registos adicionados: %1 (CSV %2)</translation>
    </message>
</context>
<context>
    <name>CsvReader</name>
    <message>
        <source>the file is not UTF-8 text (invalid byte sequence on line %1); save it as UTF-8 and import it again</source>
        <translation>o ficheiro não é texto UTF-8 (sequência de bytes inválida na linha %1); grave-o como UTF-8 e importe-o de novo</translation>
    </message>
    <message>
        <source>the file holds a NUL character on line %1, so it is not a text file</source>
        <translation>o ficheiro tem um carácter NUL na linha %1, por isso não é um ficheiro de texto</translation>
    </message>
    <message>
        <source>could not read the file: %1</source>
        <translation>não foi possível ler o ficheiro: %1</translation>
    </message>
    <message>
        <source>the file changed while it was being read</source>
        <translation>o ficheiro mudou enquanto estava a ser lido</translation>
    </message>
    <message>
        <source>the record on line %1 is longer than %2 characters</source>
        <translation>o registo da linha %1 tem mais de %2 caracteres</translation>
    </message>
</context>
<context>
    <name>Database</name>
    <message>
        <source>Success connecting/creating database at: %1</source>
        <translation>Ligação/criação da base de dados com sucesso em: %1</translation>
    </message>
    <message>
        <source>Error connecting to and creating database at: %1 - %2</source>
        <translation>Erro ao ligar e criar a base de dados em: %1 - %2</translation>
    </message>
    <message>
        <source><byte value="xd"/>
(Database path:%1)</source>
        <translation><byte value="xd"/>
(Database path:%1)</translation>
    </message>
    <message>
        <source>Table vault created successfully at: %1</source>
        <translation>Tabela vault criada com sucesso em: %1</translation>
    </message>
    <message>
        <source>Error creating table vault at: %1 - %2</source>
        <translation>Erro ao criar a tabela vault em: %1 - %2</translation>
    </message>
    <message>
        <source>Could not reach the database at: %1<byte value="xd"/>
%2</source>
        <translation>Não foi possível aceder à base de dados em: %1<byte value="xd"/>
%2</translation>
    </message>
    <message>
        <source>table vault recreated</source>
        <translation>tabela vault recriada</translation>
    </message>
    <message>
        <source>Error recreating table %1</source>
        <translation>Erro ao recriar a tabela %1</translation>
    </message>
    <message>
        <source>Error recreating table: %1</source>
        <translation>Erro ao recriar a tabela: %1</translation>
    </message>
</context>
<context>
    <name>Discovery</name>
    <message>
        <source>Server found at IP: %1</source>
        <translation>Servidor encontrado no IP: %1</translation>
    </message>
    <message>
        <source>Server not found at IP: %1</source>
        <translation>Servidor não encontrado no IP: %1</translation>
    </message>
    <message>
        <source>Total IP&apos;s: %1</source>
        <translation>Total de IPs: %1</translation>
    </message>
    <message>
        <source>Trying %1 - timeout: %2</source>
        <translation>A tentar %1 - tempo limite: %2</translation>
    </message>
    <message>
        <source>Server found at %1 -  timeout: %2 ms</source>
        <translation>Servidor encontrado em %1 -  tempo limite: %2 ms</translation>
    </message>
    <message>
        <source>Server found at %1</source>
        <translation>Servidor encontrado em %1</translation>
    </message>
    <message>
        <source>Client: ERROR</source>
        <translation>Cliente: ERRO</translation>
    </message>
</context>
<context>
    <name>ForeignCsv</name>
    <message>
        <source>line %1: %2 fields, but a %3 export has %4</source>
        <translation>linha %1: %2 campos, mas uma exportação %3 tem %4</translation>
    </message>
    <message>
        <source>line %1: %2 fields where the header has %3</source>
        <translation>linha %1: %2 campos onde o cabeçalho tem %3</translation>
    </message>
</context>
<context>
    <name>HealthCommand</name>
    <message>
        <source>Weak passwords: %1</source>
        <translation>Palavras-passe fracas: %1</translation>
    </message>
    <message>
        <source>Reused passwords: %1</source>
        <translation>Palavras-passe repetidas: %1</translation>
    </message>
    <message>
        <source>Records not changed for a year: %1</source>
        <translation>Registos sem alterações há um ano: %1</translation>
    </message>
    <message>
        <source>Breached passwords: %1</source>
        <translation>Palavras-passe divulgadas: %1</translation>
    </message>
    <message>
        <source>Breached passwords: not checked (no --breached file)</source>
        <translation>Palavras-passe divulgadas: não verificadas (sem ficheiro --breached)</translation>
    </message>
    <message>
        <source>--format takes text or csv, not %1</source>
        <translation>--format aceita text ou csv, não %1</translation>
    </message>
    <message>
        <source>Checking</source>
        <translation>A verificar</translation>
    </message>
</context>
<context>
    <name>HealthReport</name>
    <message>
        <source>weak password</source>
        <translation>palavra-passe fraca</translation>
    </message>
    <message>
        <source>reused password</source>
        <translation>palavra-passe repetida</translation>
    </message>
    <message>
        <source>not changed for a year</source>
        <translation>sem alterações há um ano</translation>
    </message>
    <message>
        <source>breached password</source>
        <translation>palavra-passe divulgada</translation>
    </message>
    <message>
        <source>about %1 bits of entropy, under %2</source>
        <translation>cerca de %1 bits de entropia, abaixo de %2</translation>
    </message>
    <message>
        <source>fewer than 8 characters or fewer than 3 of the kinds upper case, lower case, digit, symbol</source>
        <translation>menos de 8 caracteres ou menos de 3 dos tipos maiúscula, minúscula, algarismo, símbolo</translation>
    </message>
    <message>
        <source>group %1: %2 records share this password</source>
        <translation>grupo %1: %2 registos partilham esta palavra-passe</translation>
    </message>
    <message>
        <source>last changed on %1</source>
        <translation>alterado pela última vez em %1</translation>
    </message>
    <message>
        <source>seen %1 times in breaches</source>
        <translation>vista %1 vezes em fugas de dados</translation>
    </message>
</context>
<context>
    <name>KarvelCli</name>
    <message>
        <source>Backup failed: </source>
        <translation>Falha na cópia de segurança: </translation>
    </message>
    <message>
        <source>Exporting</source>
        <translation>A exportar</translation>
    </message>
    <message>
        <source>Export failed: </source>
        <translation>Falha na exportação: </translation>
    </message>
    <message>
        <source>unknown format %1 (one of %2)</source>
        <translation>formato desconhecido %1 (um de %2)</translation>
    </message>
    <message>
        <source>Importing</source>
        <translation>A importar</translation>
    </message>
    <message>
        <source>Import failed: </source>
        <translation>Falha na importação: </translation>
    </message>
    <message>
        <source>init takes no arguments</source>
        <translation>init não leva argumentos</translation>
    </message>
    <message>
        <source>A vault already exists at %1</source>
        <translation>Já existe um cofre em %1</translation>
    </message>
    <message>
        <source>New password: </source>
        <translation>Nova palavra-passe: </translation>
    </message>
    <message>
        <source>Confirm: </source>
        <translation>Confirmar: </translation>
    </message>
    <message>
        <source>Vault created at %1</source>
        <translation>Cofre criado em %1</translation>
    </message>
    <message>
        <source>%1 takes no file</source>
        <translation>%1 não leva ficheiro</translation>
    </message>
    <message>
        <source>%1 takes one file</source>
        <translation>%1 leva um ficheiro</translation>
    </message>
    <message>
        <source>Error: %1</source>
        <translation>Erro: %1</translation>
    </message>
    <message>
        <source>The password could not be changed</source>
        <translation>Não foi possível a alterar a palavra passe</translation>
    </message>
    <message>
        <source>Password changed successfully</source>
        <translation>Palavra passe alterada com sucesso</translation>
    </message>
    <message>
        <source>Records purged: %1</source>
        <translation>Registos eliminados: %1</translation>
    </message>
    <message>
        <source>Purge failed: </source>
        <translation>Falha ao limpar os registos apagados: </translation>
    </message>
    <message>
        <source>Database restored successfully from %1</source>
        <translation>Base de dados restaurada com sucesso a partir de %1</translation>
    </message>
    <message>
        <source>Restore failed: </source>
        <translation>Falha no restauro: </translation>
    </message>
    <message>
        <source>--allow needs an IPv4 address or CIDR block</source>
        <translation>--allow precisa de um endereço IPv4 ou bloco CIDR</translation>
    </message>
    <message>
        <source>--allow and --allow-any exclude each other</source>
        <translation>--allow e --allow-any excluem-se um ao outro</translation>
    </message>
    <message>
        <source>serve takes no positional argument</source>
        <translation>serve não leva argumentos posicionais</translation>
    </message>
    <message>
        <source>--bind needs an IPv4 address</source>
        <translation>--bind precisa de um endereço IPv4</translation>
    </message>
    <message>
        <source>Answering this computer only: other addresses need --allow ADDR or --allow-any.</source>
        <translation>Só este computador é atendido: outros endereços precisam de --allow ENDEREÇO ou --allow-any.</translation>
    </message>
    <message>
        <source>Server: Server started, waiting for connections...</source>
        <translation>Servidor: Servidor iniciado, à espera de ligações...</translation>
    </message>
    <message>
        <source>Server: Server stopped.</source>
        <translation>Servidor: Servidor parado.</translation>
    </message>
    <message>
        <source>sync takes one HOST</source>
        <translation>sync leva um HOST</translation>
    </message>
    <message>
        <source>Invalid IP</source>
        <translation>IP inválido</translation>
    </message>
    <message>
        <source>Sending records</source>
        <translation>A enviar registos</translation>
    </message>
    <message>
        <source>Receiving records</source>
        <translation>A receber registos</translation>
    </message>
    <message>
        <source>Server not found at IP: %1</source>
        <translation>Não foi encontrado o Servidor no IP: %1</translation>
    </message>
    <message>
        <source>Could not connect to the server</source>
        <translation>Não foi possível ligar ao servidor</translation>
    </message>
    <message>
        <source>Could not disconnect from the server</source>
        <translation>Não foi possível desconectar do servidor</translation>
    </message>
    <message>
        <source>no password on standard input</source>
        <translation>não há palavra-passe na entrada padrão</translation>
    </message>
    <message>
        <source>no terminal to read the password from (use --password-stdin)</source>
        <translation>não há terminal onde ler a palavra-passe (use --password-stdin)</translation>
    </message>
    <message>
        <source>The password is too long: at most %1 bytes</source>
        <translation>A palavra-passe é demasiado longa: no máximo %1 bytes</translation>
    </message>
    <message>
        <source>No vault at %1</source>
        <translation>Não existe cofre em %1</translation>
    </message>
    <message>
        <source>Password: </source>
        <translation>Palavra-passe: </translation>
    </message>
    <message>
        <source>Removed %1</source>
        <translation>Removido %1</translation>
    </message>
    <message>
        <source>%1 needs a value</source>
        <translation>%1 precisa de um valor</translation>
    </message>
    <message>
        <source>unknown option %1</source>
        <translation>opção desconhecida %1</translation>
    </message>
    <message>
        <source>%1 records found.</source>
        <translation>%1 registos encontrados.</translation>
    </message>
    <message>
        <source>No records found.</source>
        <translation>Nenhum registo encontrado.</translation>
    </message>
    <message>
        <source>Error query the table - </source>
        <translation>Erro ao consultar a tabela - </translation>
    </message>
    <message>
        <source>unknown command %1</source>
        <translation>comando desconhecido %1</translation>
    </message>
    <message>
        <source>Could not listen on port %1: %2</source>
        <translation>Não foi possível escutar na porta %1: %2</translation>
    </message>
    <message>
        <source>Type this code on the other computer, nowhere else; it is good for 3 minutes. This computer: &quot;%1&quot;, key %2, port %3.</source>
        <translation>Escreva este código no outro computador e em mais nenhum lado; é válido durante 3 minutos. Este computador: &quot;%1&quot;, chave %2, porta %3.</translation>
    </message>
    <message>
        <source>Code shown on the other computer: </source>
        <translation>Código mostrado no outro computador: </translation>
    </message>
    <message>
        <source>No pairing code was given</source>
        <translation>Não foi indicado nenhum código de emparelhamento</translation>
    </message>
    <message>
        <source>A pairing code is six digits</source>
        <translation>Um código de emparelhamento tem seis algarismos</translation>
    </message>
    <message>
        <source>pair --show-code takes no HOST</source>
        <translation>pair --show-code não aceita HOST</translation>
    </message>
    <message>
        <source>pair takes one HOST, or --show-code</source>
        <translation>pair aceita um HOST, ou --show-code</translation>
    </message>
    <message>
        <source>--bind goes with --show-code</source>
        <translation>--bind só se usa com --show-code</translation>
    </message>
    <message>
        <source>Pairing failed: </source>
        <translation>O emparelhamento falhou: </translation>
    </message>
    <message>
        <source>Forgot &quot;%1&quot;, key %2</source>
        <translation>Esquecido &quot;%1&quot;, chave %2</translation>
    </message>
    <message>
        <source>This computer has a new key, %1; every pairing was forgotten</source>
        <translation>Este computador tem uma nova chave, %1; todos os emparelhamentos foram esquecidos</translation>
    </message>
    <message>
        <source>Paired computers: </source>
        <translation>Computadores emparelhados: </translation>
    </message>
    <message>
        <source>Health report failed: </source>
        <translation>Falha no relatório de saúde das palavras-passe: </translation>
    </message>
    <message>
        <source>TOTP failed: </source>
        <translation>Falha no código de uso único: </translation>
    </message>
    <message>
        <source>--allow and --allow-any concern the plain listener, not --secure</source>
        <translation>--allow e --allow-any dizem respeito ao servidor sem cifra, não a --secure</translation>
    </message>
    <message>
        <source>No paired computer has the address or name %1</source>
        <translation>Nenhum computador emparelhado tem o endereço ou o nome %1</translation>
    </message>
    <message>
        <source>The new name is empty</source>
        <translation>O novo nome está vazio</translation>
    </message>
    <message>
        <source>Another paired computer is already named %1</source>
        <translation>Outro computador emparelhado já se chama %1</translation>
    </message>
    <message>
        <source>Renamed &quot;%1&quot; to &quot;%2&quot;, key %3</source>
        <translation>Mudado o nome de &quot;%1&quot; para &quot;%2&quot;, chave %3</translation>
    </message>
    <message>
        <source>peers takes no argument, --forget NAME, --rename NAME NEWNAME or --reset-identity</source>
        <translation>peers não aceita argumentos além de --forget NOME, --rename NOME NOVONOME ou --reset-identity</translation>
    </message>
    <message>
        <source>No paired computer is named %1</source>
        <translation>Nenhum computador emparelhado se chama %1</translation>
    </message>
    <message>
        <source>%1 paired computers are named %2; give the fingerprint of one</source>
        <translation>%1 computadores emparelhados chamam-se %2; indique a impressão digital de um deles</translation>
    </message>
</context>
<context>
    <name>Language</name>
    <message>
        <source>Cannot write the settings file %1</source>
        <translation>Não foi possível escrever o ficheiro de configuração %1</translation>
    </message>
</context>
<context>
    <name>LineChannel</name>
    <message>
        <source>Connection closed gracefully.</source>
        <translation>Ligação fechada normalmente.</translation>
    </message>
    <message>
        <source>Connection closed.</source>
        <translation>Ligação fechada.</translation>
    </message>
    <message>
        <source>Not connected.</source>
        <translation>Sem ligação.</translation>
    </message>
    <message>
        <source>Read timed out.</source>
        <translation>Tempo limite de leitura esgotado.</translation>
    </message>
    <message>
        <source>Max line length exceeded.</source>
        <translation>Comprimento máximo da linha excedido.</translation>
    </message>
    <message>
        <source>Write timed out.</source>
        <translation>Tempo limite de escrita esgotado.</translation>
    </message>
    <message>
        <source>The secure connection failed: %1</source>
        <translation>A ligação segura falhou: %1</translation>
    </message>
    <message>
        <source>The secure connection timed out.</source>
        <translation>Tempo limite da ligação segura esgotado.</translation>
    </message>
    <message>
        <source>The secure connection failed: not TLS 1.3</source>
        <translation>A ligação segura falhou: não é TLS 1.3</translation>
    </message>
    <message>
        <source>No TLS policy</source>
        <translation>Sem política de TLS</translation>
    </message>
</context>
<context>
    <name>LoginMessages</name>
    <message>
        <source>Incorrect password</source>
        <translation>Palavra chave incorreta</translation>
    </message>
    <message>
        <source>The typed passwords are not the same</source>
        <translation>As palavras passe não são iguais</translation>
    </message>
    <message>
        <source>The password must meet the following security requirements:<byte value="xd"/>
at least 8 characters and 3 of the following: uppercase, lowercase, numbers, symbols</source>
        <translation>A palavra chave tem que obedecer aos seguintes requisitos de segurança:<byte value="xd"/>
mínimo de 8 posições e 3 dos seguintes: maiúsculas, minúsculas, numeros, simbolos</translation>
    </message>
</context>
<context>
    <name>OwnerOnly</name>
    <message>
        <source>Could not create the folder %1</source>
        <translation>Não foi possível criar a pasta %1</translation>
    </message>
    <message>
        <source>Could not read the folder %1</source>
        <translation>Não foi possível ler a pasta %1</translation>
    </message>
    <message>
        <source>The folder %1 belongs to another user; move it away and try again</source>
        <translation>A pasta %1 pertence a outro utilizador; mova-a para outro lugar e tente de novo</translation>
    </message>
    <message>
        <source>Could not make the folder %1 private to its owner</source>
        <translation>Não foi possível tornar a pasta %1 privada do seu dono</translation>
    </message>
</context>
<context>
    <name>Pairing</name>
    <message>
        <source>libsodium could not be initialised</source>
        <translation>Não foi possível inicializar a libsodium</translation>
    </message>
    <message>
        <source>The key exchange could not make its share</source>
        <translation>A troca de chaves não conseguiu criar a sua parte</translation>
    </message>
    <message>
        <source>Could not make the sync identity (%1)</source>
        <translation>Não foi possível criar a identidade de sincronização (%1)</translation>
    </message>
    <message>
        <source>No pairing to store</source>
        <translation>Não há emparelhamento para guardar</translation>
    </message>
    <message>
        <source>The stored sync identity is damaged</source>
        <translation>A identidade de sincronização guardada está danificada</translation>
    </message>
</context>
<context>
    <name>PasswordChange</name>
    <message>
        <source>Could not move %1 back to %2</source>
        <translation>Não foi possível mover %1 de volta para %2</translation>
    </message>
    <message>
        <source>Previous vault file moved back to %1</source>
        <translation>O ficheiro anterior do cofre voltou para %1</translation>
    </message>
    <message>
        <source>Removed %1</source>
        <translation>Removido %1</translation>
    </message>
    <message>
        <source>The current password is incorrect</source>
        <translation>A palavra passe atual está incorreta</translation>
    </message>
    <message>
        <source>The password must meet the following security requirements:<byte value="xd"/>
at least 8 characters and 3 of the following conditions: uppercase, lowercase, numbers and symbols</source>
        <translation>A palavra chave tem que obedecer aos seguintes requisitos de segurança:<byte value="xd"/>
mínimo de 8 posições e 3 das seguintes condições: maiúsculas, minúsculas, numeros e symbolos</translation>
    </message>
    <message>
        <source>The new passwords do not match</source>
        <translation>As novas palavras passe não coincidem</translation>
    </message>
    <message>
        <source>No vault at %1</source>
        <translation>Não existe cofre em %1</translation>
    </message>
    <message>
        <source>Another password change is running in %1</source>
        <translation>Outra alteração de palavra-passe está a decorrer em %1</translation>
    </message>
    <message>
        <source>Could not remove %1</source>
        <translation>Não foi possível remover %1</translation>
    </message>
    <message>
        <source>The vault is open in another program: %1</source>
        <translation>O cofre está aberto noutro programa: %1</translation>
    </message>
    <message>
        <source>Creating temp database</source>
        <translation>A criar a base de dados temporária</translation>
    </message>
    <message>
        <source>temp database opened</source>
        <translation>base de dados temporária aberta</translation>
    </message>
    <message>
        <source>temp database created</source>
        <translation>base de dados temporária criada</translation>
    </message>
    <message>
        <source>MainDBConnection opened</source>
        <translation>MainDBConnection aberta</translation>
    </message>
    <message>
        <source>Attaching database</source>
        <translation>A anexar a base de dados</translation>
    </message>
    <message>
        <source>Inserting into temp</source>
        <translation>A inserir na temporária</translation>
    </message>
    <message>
        <source>Insert done</source>
        <translation>Inserção concluída</translation>
    </message>
    <message>
        <source>Detaching temp</source>
        <translation>A desanexar a temporária</translation>
    </message>
    <message>
        <source>Detach done</source>
        <translation>Desanexação concluída</translation>
    </message>
    <message>
        <source>Could not move %1 to %2</source>
        <translation>Não foi possível mover %1 para %2</translation>
    </message>
    <message>
        <source>the new file does not hold every record</source>
        <translation>o novo ficheiro não contém todos os registos</translation>
    </message>
    <message>
        <source>; the previous vault file is kept at %1</source>
        <translation>; o ficheiro anterior do cofre está guardado em %1</translation>
    </message>
    <message>
        <source>; the records are kept in %1, move that file to %2</source>
        <translation>; os registos estão guardados em %1, mova esse ficheiro para %2</translation>
    </message>
    <message>
        <source>not removed</source>
        <translation>não removido</translation>
    </message>
    <message>
        <source>The previous vault file could not be removed: %1 (%2)</source>
        <translation>Não foi possível remover o ficheiro anterior do cofre: %1 (%2)</translation>
    </message>
</context>
<context>
    <name>ProgramFormat</name>
    <message>
        <source>it is not a program for %1 (not a runnable %2 file)</source>
        <translation>não é um programa para %1 (não é um ficheiro %2 executável)</translation>
    </message>
    <message>
        <source>it is not a program for %1: it is built for another processor (%2)</source>
        <translation>não é um programa para %1: foi feito para outro processador (%2)</translation>
    </message>
</context>
<context>
    <name>Protocol</name>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>&apos;%1&apos; não é um número inteiro válido</translation>
    </message>
</context>
<context>
    <name>RecordJson</name>
    <message>
        <source>No date and time in %1</source>
        <translation>Sem data e hora em %1</translation>
    </message>
    <message>
        <source>Value &apos;%1&apos; not found</source>
        <translation>Valor &apos;%1&apos; não encontrado</translation>
    </message>
    <message>
        <source>Value &apos;%1&apos; is not a text</source>
        <translation>O valor &apos;%1&apos; não é um texto</translation>
    </message>
    <message>
        <source>Value &apos;%1&apos; is not a flag</source>
        <translation>O valor &apos;%1&apos; não é um valor lógico</translation>
    </message>
</context>
<context>
    <name>RecordMerge</name>
    <message>
        <source>Invalid date and time in &apos;%1&apos;</source>
        <translation>Data e hora inválidas em &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Client: %1</source>
        <translation>Cliente: %1</translation>
    </message>
    <message>
        <source>## Local:  %1</source>
        <translation>## Local:  %1</translation>
    </message>
    <message>
        <source>## Remote: %1</source>
        <translation>## Remoto: %1</translation>
    </message>
    <message>
        <source>Client S: Record %1: %2</source>
        <translation>Cliente S: Registo %1: %2</translation>
    </message>
</context>
<context>
    <name>ReleaseComment</name>
    <message>
        <source>its trusted comment &quot;%1&quot; does not name a release in the form &quot;karvel VERSION PLATFORM&quot;</source>
        <translation>o seu comentário assinado &quot;%1&quot; não indica uma versão na forma &quot;karvel VERSÃO PLATAFORMA&quot;</translation>
    </message>
    <message>
        <source>it is signed as version %1, but version %2 is advertised</source>
        <translation>está assinada como versão %1, mas a versão anunciada é %2</translation>
    </message>
    <message>
        <source>its trusted comment &quot;%1&quot; names no platform; a release names the one it is built for, as in &quot;karvel %2 %3&quot;</source>
        <translation>o seu comentário assinado &quot;%1&quot; não indica a plataforma; uma versão indica aquela para que foi feita, como em &quot;karvel %2 %3&quot;</translation>
    </message>
    <message>
        <source>it is signed for %1, and this program runs on %2</source>
        <translation>está assinada para %1, e este programa corre em %2</translation>
    </message>
</context>
<context>
    <name>Restore</name>
    <message>
        <source>file not found: %1</source>
        <translation>ficheiro não encontrado: %1</translation>
    </message>
    <message>
        <source>Opening db</source>
        <translation>A abrir a base de dados</translation>
    </message>
    <message>
        <source>attach db</source>
        <translation>anexar a base de dados</translation>
    </message>
    <message>
        <source>the vault table of the backup has other columns</source>
        <translation>a tabela vault da cópia de segurança tem outras colunas</translation>
    </message>
    <message>
        <source>begin transaction</source>
        <translation>início da transação</translation>
    </message>
    <message>
        <source>insert into</source>
        <translation>inserir</translation>
    </message>
    <message>
        <source>commit</source>
        <translation>confirmar a transação</translation>
    </message>
    <message>
        <source>detattach db</source>
        <translation>desanexar a base de dados</translation>
    </message>
    <message>
        <source>delete main.vault</source>
        <translation>apagar main.vault</translation>
    </message>
</context>
<context>
    <name>Rfc4180</name>
    <message>
        <source>the quotation opened in the record on line %1 is never closed</source>
        <translation>as aspas abertas no registo da linha %1 nunca são fechadas</translation>
    </message>
</context>
<context>
    <name>SecureSync</name>
    <message>
        <source>none</source>
        <translation>nenhuma</translation>
    </message>
    <message>
        <source>&quot;%1&quot; presented a different key (paired %2, now %3). Nothing was sent. If Karvel was reinstalled there, forget this computer and pair again.</source>
        <translation>&quot;%1&quot; apresentou uma chave diferente (emparelhada %2, agora %3). Nada foi enviado. Se o Karvel foi reinstalado nesse computador, esqueça este computador e emparelhe-o de novo.</translation>
    </message>
    <message>
        <source>no certificate presented</source>
        <translation>nenhum certificado apresentado</translation>
    </message>
    <message>
        <source>key %1 is not paired</source>
        <translation>a chave %1 não está emparelhada</translation>
    </message>
</context>
<context>
    <name>SyncClient</name>
    <message>
        <source>Not connected.</source>
        <translation>Sem ligação.</translation>
    </message>
    <message>
        <source>Already connected.</source>
        <translation>Já existe uma ligação.</translation>
    </message>
    <message>
        <source>Client: Error disconecting from server</source>
        <translation>Cliente: Erro ao desligar do servidor</translation>
    </message>
    <message>
        <source>Client: Connecting to server...</source>
        <translation>Cliente: A ligar ao servidor...</translation>
    </message>
    <message>
        <source>Client: Connected to server OK</source>
        <translation>Cliente: Ligado ao servidor com sucesso</translation>
    </message>
    <message>
        <source>Client: Error during disconnection - a send phase is running</source>
        <translation>Cliente: Erro ao desligar - está a decorrer um envio</translation>
    </message>
    <message>
        <source>Client: Disconnected</source>
        <translation>Cliente: Desligado</translation>
    </message>
    <message>
        <source>Client: Parsed JSON OK: %1</source>
        <translation>Cliente: JSON lido com sucesso: %1</translation>
    </message>
    <message>
        <source>The reply is not a JSON object</source>
        <translation>A resposta não é um objeto JSON</translation>
    </message>
    <message>
        <source>Client C: Record %1 %2</source>
        <translation>Cliente C: Registo %1 %2</translation>
    </message>
    <message>
        <source>Client: Disconnected from server</source>
        <translation>Cliente: Desligado do servidor</translation>
    </message>
    <message>
        <source>Records: %1</source>
        <translation>Registos: %1</translation>
    </message>
    <message>
        <source>Client: Receiving %1 records</source>
        <translation>Cliente: A receber %1 registos</translation>
    </message>
    <message>
        <source>Client: Sent &quot;%1&quot; command to server</source>
        <translation>Cliente: Comando &quot;%1&quot; enviado ao servidor</translation>
    </message>
    <message>
        <source>The server sent more records than it announced</source>
        <translation>O servidor enviou mais registos do que anunciou</translation>
    </message>
    <message>
        <source>Connection closed.</source>
        <translation>Ligação fechada.</translation>
    </message>
    <message>
        <source>The JSON value is not an object</source>
        <translation>O valor JSON não é um objeto</translation>
    </message>
    <message>
        <source>Client: Inserted record with GUID: %1</source>
        <translation>Cliente: Registo inserido com o GUID: %1</translation>
    </message>
    <message>
        <source>Error inserting record locally:  - %1</source>
        <translation>Erro ao inserir o registo localmente:  - %1</translation>
    </message>
    <message>
        <source>Client: All records received.</source>
        <translation>Cliente: Todos os registos recebidos.</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Ligado</translation>
    </message>
    <message>
        <source>Client: Sent JSON &quot;%1&quot; to server</source>
        <translation>Cliente: JSON &quot;%1&quot; enviado ao servidor</translation>
    </message>
    <message>
        <source>Client: Server response: %1</source>
        <translation>Cliente: Resposta do servidor: %1</translation>
    </message>
    <message>
        <source>Client: Error receiving response - %1</source>
        <translation>Cliente: Erro ao receber a resposta - %1</translation>
    </message>
    <message>
        <source>Client: Connection Error - %1</source>
        <translation>Cliente: Erro de ligação - %1</translation>
    </message>
</context>
<context>
    <name>SyncServer</name>
    <message>
        <source>Server: Received data: %1</source>
        <translation>Servidor: Dados recebidos: %1</translation>
    </message>
    <message>
        <source>address not allowed</source>
        <translation>endereço não permitido</translation>
    </message>
    <message>
        <source>refused by the user</source>
        <translation>recusado pelo utilizador</translation>
    </message>
    <message>
        <source>too many connections from this address</source>
        <translation>demasiadas ligações deste endereço</translation>
    </message>
    <message>
        <source>too many connections</source>
        <translation>demasiadas ligações</translation>
    </message>
    <message>
        <source>Server: Refused connections from %1: %2</source>
        <translation>Servidor: Ligações recusadas de %1: %2</translation>
    </message>
    <message>
        <source>Server: Received data</source>
        <translation>Servidor: Dados recebidos</translation>
    </message>
    <message>
        <source>Server: Sent Count: %1</source>
        <translation>Servidor: Contagem enviada: %1</translation>
    </message>
    <message>
        <source>Server: Entered if GET_RECORDS</source>
        <translation>Servidor: Entrou em if GET_RECORDS</translation>
    </message>
    <message>
        <source>Server: Sent all records to client</source>
        <translation>Servidor: Todos os registos enviados ao cliente</translation>
    </message>
    <message>
        <source>Server: Entered else GET_RECORDS</source>
        <translation>Servidor: Entrou em else GET_RECORDS</translation>
    </message>
    <message>
        <source>Server: Failed to parse JSON. Data received: </source>
        <translation>Servidor: Não foi possível ler o JSON. Dados recebidos: </translation>
    </message>
    <message>
        <source>The JSON value is not an object</source>
        <translation>O valor JSON não é um objeto</translation>
    </message>
    <message>
        <source>Server: Received JSON - %1</source>
        <translation>Servidor: JSON recebido - %1</translation>
    </message>
    <message>
        <source>Server: Handling RecordSync %1 %2</source>
        <translation>Servidor: A tratar RecordSync %1 %2</translation>
    </message>
    <message>
        <source>Server: Record %1 %2</source>
        <translation>Servidor: Registo %1 %2</translation>
    </message>
</context>
<context>
    <name>SyncState</name>
    <message>
        <source>#OK - Records sent successfully: </source>
        <translation>#OK - Registos enviados com sucesso: </translation>
    </message>
    <message>
        <source>#OK - Records received successfully</source>
        <translation>#OK - Registos recebidos com sucesso</translation>
    </message>
    <message>
        <source>#ERROR - An error occurred while sending the records</source>
        <translation>#ERRO - Ocorreu um erro ao enviar os registos</translation>
    </message>
    <message>
        <source>#ERROR - An error occurred while receiving the records</source>
        <translation>#ERRO - Ocorreu um erro ao receber os registos</translation>
    </message>
</context>
<context>
    <name>Totp</name>
    <message>
        <source>the one-time code library did not start: %1</source>
        <translation>a biblioteca dos códigos de uso único não arrancou: %1</translation>
    </message>
    <message>
        <source>%1 codes are not supported: one-time codes are read from otpauth://totp/ addresses or base32 secrets</source>
        <translation>os códigos %1 não são suportados: os códigos de uso único leem-se de endereços otpauth://totp/ ou de segredos em base32</translation>
    </message>
    <message>
        <source>counter-based one-time codes (otpauth://hotp) are not supported, only time-based ones (otpauth://totp)</source>
        <translation>os códigos de uso único por contador (otpauth://hotp) não são suportados, apenas os baseados no tempo (otpauth://totp)</translation>
    </message>
    <message>
        <source>one-time codes of type &quot;%1&quot; are not supported, only time-based ones (otpauth://totp)</source>
        <translation>os códigos de uso único do tipo &quot;%1&quot; não são suportados, apenas os baseados no tempo (otpauth://totp)</translation>
    </message>
    <message>
        <source>the one-time code secret is not valid base32</source>
        <translation>o segredo do código de uso único não é base32 válido</translation>
    </message>
    <message>
        <source>the one-time code algorithm &quot;%1&quot; is not supported (SHA1, SHA256 or SHA512)</source>
        <translation>o algoritmo &quot;%1&quot; do código de uso único não é suportado (SHA1, SHA256 ou SHA512)</translation>
    </message>
    <message>
        <source>a one-time code has 6 to 8 digits, not &quot;%1&quot;</source>
        <translation>um código de uso único tem de 6 a 8 dígitos, não &quot;%1&quot;</translation>
    </message>
    <message>
        <source>the one-time code period must be a number of seconds from 1 to 86400, not &quot;%1&quot;</source>
        <translation>o período do código de uso único tem de ser um número de segundos de 1 a 86400, não &quot;%1&quot;</translation>
    </message>
    <message>
        <source>the one-time code address holds no secret</source>
        <translation>o endereço do código de uso único não tem segredo</translation>
    </message>
    <message>
        <source>the one-time code field holds no secret</source>
        <translation>o campo do código de uso único não tem segredo</translation>
    </message>
    <message>
        <source>the one-time code could not be made: %1</source>
        <translation>não foi possível gerar o código de uso único: %1</translation>
    </message>
</context>
<context>
    <name>TotpCommand</name>
    <message>
        <source>totp needs the words of a search that finds one record</source>
        <translation>o totp precisa das palavras de uma pesquisa que encontre um registo</translation>
    </message>
    <message>
        <source>No record found by the search holds a one-time code.</source>
        <translation>Nenhum registo encontrado pela pesquisa tem um código de uso único.</translation>
    </message>
    <message>
        <source>%1 records found by the search hold a one-time code; narrow the search to one of them:</source>
        <translation>%1 registos encontrados pela pesquisa têm um código de uso único; restrinja a pesquisa a um deles:</translation>
    </message>
</context>
<context>
    <name>UpdateStatus</name>
    <message>
        <source>Error checking avaliable updates<byte value="xd"/>
</source>
        <translation>Erro ao verificar as atualizações disponíveis<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>Update to use keep using Karvel</source>
        <comment>check updates</comment>
        <translation>Atualize para continuara a utilizar o Karvel</translation>
    </message>
    <message>
        <source>Update to use keep using Karvel</source>
        <translation>Atualize para continuar a utilizar o Karvel</translation>
    </message>
    <message>
        <source>There is a new version avaliable<byte value="xd"/>
Local version: %1<byte value="xd"/>
Remote version: %2<byte value="xd"/>
<byte value="xd"/>
</source>
        <translation>Existe uma nova versão disponível<byte value="xd"/>
Versão local: %1<byte value="xd"/>
Versão remota: %2<byte value="xd"/>
<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>The software is updated<byte value="xd"/>
Local version: %1<byte value="xd"/>
Remote version: %2<byte value="xd"/>
<byte value="xd"/>
</source>
        <translation>O programa está atualizado<byte value="xd"/>
Versão local: %1<byte value="xd"/>
Versão remota: %2<byte value="xd"/>
<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>This copy of Karvel was installed by a package manager, which also updates it: update it there (for example with apt upgrade).</source>
        <translation>Esta cópia do Karvel foi instalada por um gestor de pacotes, que também a atualiza: atualize-a aí (por exemplo com apt upgrade).</translation>
    </message>
    <message>
        <source>Karvel cannot update itself: it may not change %1. Update it the way it was installed.</source>
        <translation>O Karvel não se pode atualizar: não tem permissão para alterar %1. Atualize-o da forma como foi instalado.</translation>
    </message>
</context>
<context>
    <name>UrlOpener</name>
    <message>
        <source>no application accepted the address</source>
        <translation>nenhuma aplicação aceitou o endereço</translation>
    </message>
</context>
<context>
    <name>WireTime</name>
    <message>
        <source>Invalid date and time</source>
        <translation>Data e hora inválidas</translation>
    </message>
</context>
<context>
    <name>karvel::EditorPage</name>
    <message>
        <source>Category: </source>
        <translation>Categoria: </translation>
    </message>
    <message>
        <source>Type: </source>
        <translation>Tipo: </translation>
    </message>
    <message>
        <source>Description: </source>
        <translation>Descrição: </translation>
    </message>
    <message>
        <source>Notes: </source>
        <translation>Notas: </translation>
    </message>
    <message>
        <source>Generate a password</source>
        <translation>Gerar uma palavra-passe</translation>
    </message>
    <message>
        <source>Open the address</source>
        <translation>Abrir o endereço</translation>
    </message>
    <message>
        <source>Created: </source>
        <translation>Criado: </translation>
    </message>
    <message>
        <source>updated: </source>
        <translation>atualizado: </translation>
    </message>
    <message>
        <source>Deleted: </source>
        <translation>Apagado: </translation>
    </message>
    <message>
        <source>Synced: </source>
        <translation>Sincronizado: </translation>
    </message>
    <message>
        <source>Success adding a record</source>
        <translation>Registo adicionado com sucesso</translation>
    </message>
    <message>
        <source>Error adding a record - </source>
        <translation>Erro ao adicionar um registo - </translation>
    </message>
    <message>
        <source>Enter the description</source>
        <translation>Indique a descrição</translation>
    </message>
    <message>
        <source>Do you want to save the changes?</source>
        <translation>Deseja gravar as alterações?</translation>
    </message>
    <message>
        <source>Are you sure you want to delete this record?</source>
        <translation>Tem a certeza que deseja apagar este registo?</translation>
    </message>
    <message>
        <source>the URL must start with http:// or https://</source>
        <translation>o URL tem que começar por http:// ou https://</translation>
    </message>
    <message>
        <source>Could not open the URL: </source>
        <translation>Não foi possível abrir o URL: </translation>
    </message>
    <message>
        <source>%1 s left</source>
        <translation>faltam %1 s</translation>
    </message>
</context>
<context>
    <name>karvel::HealthPage</name>
    <message>
        <source>Password health</source>
        <translation>Saúde das palavras-passe</translation>
    </message>
    <message>
        <source>Breached password list:</source>
        <translation>Lista de palavras-passe divulgadas:</translation>
    </message>
    <message>
        <source>none (not checked)</source>
        <translation>nenhuma (não verificadas)</translation>
    </message>
    <message>
        <source>Choose the list of breached password hashes</source>
        <translation>Escolher a lista de hashes de palavras-passe divulgadas</translation>
    </message>
    <message>
        <source>Check without the list</source>
        <translation>Verificar sem a lista</translation>
    </message>
    <message>
        <source>Check the passwords</source>
        <translation>Verificar as palavras-passe</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Descrição</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <source>Detail</source>
        <translation>Detalhe</translation>
    </message>
    <message>
        <source>Select the list of breached password hashes</source>
        <translation>Selecione a lista de hashes de palavras-passe divulgadas</translation>
    </message>
    <message>
        <source>Text files (*.txt);;All files (*)</source>
        <translation>Ficheiros de texto (*.txt);;Todos os ficheiros (*)</translation>
    </message>
    <message>
        <source>Checking the passwords…</source>
        <translation>A verificar as palavras-passe…</translation>
    </message>
    <message>
        <source>The check was cancelled.</source>
        <translation>A verificação foi cancelada.</translation>
    </message>
    <message>
        <source>The check failed: %1</source>
        <translation>A verificação falhou: %1</translation>
    </message>
    <message>
        <source>Weak passwords: %1</source>
        <translation>Palavras-passe fracas: %1</translation>
    </message>
    <message>
        <source>Reused passwords: %1</source>
        <translation>Palavras-passe repetidas: %1</translation>
    </message>
    <message>
        <source>Records not changed for a year: %1</source>
        <translation>Registos sem alterações há um ano: %1</translation>
    </message>
    <message>
        <source>Breached passwords: %1</source>
        <translation>Palavras-passe divulgadas: %1</translation>
    </message>
    <message>
        <source>Breached passwords: not checked</source>
        <translation>Palavras-passe divulgadas: não verificadas</translation>
    </message>
    <message>
        <source>%1 records checked, %2 of them with a password.</source>
        <translation>%1 registos verificados, %2 deles com palavra-passe.</translation>
    </message>
    <message>
        <source>The record is no longer in the vault.</source>
        <translation>O registo já não está no cofre.</translation>
    </message>
</context>
<context>
    <name>karvel::HttpTransfer</name>
    <message>
        <source>Timed out waiting for %1</source>
        <translation>Tempo esgotado à espera de %1</translation>
    </message>
    <message>
        <source>Invalid update address: %1</source>
        <translation>Endereço de atualização inválido: %1</translation>
    </message>
    <message>
        <source>The answer from %1 is too large</source>
        <translation>A resposta de %1 é demasiado grande</translation>
    </message>
    <message>
        <source>Cannot store the answer</source>
        <translation>Não foi possível guardar a resposta</translation>
    </message>
    <message>
        <source>Error transferring %1 - server replied: HTTP %2</source>
        <translation>Erro ao transferir %1 - o servidor respondeu: HTTP %2</translation>
    </message>
    <message>
        <source>The connection closed before the whole answer from %1 arrived (%2 of %3 bytes)</source>
        <translation>A ligação fechou antes de chegar toda a resposta de %1 (%2 de %3 bytes)</translation>
    </message>
    <message>
        <source>The request for %1 was ended</source>
        <translation>O pedido de %1 foi terminado</translation>
    </message>
</context>
<context>
    <name>karvel::IntroPage</name>
    <message>
        <source>Windows computer</source>
        <translation>computador Windows</translation>
    </message>
    <message>
        <source>computer</source>
        <translation>computador</translation>
    </message>
    <message>
        <source>Sync works between your phone and your %1 without any cloud: your data never leaves your devices. The desktop program can be downloaded from https://karvel.example.org.<byte value="xd"/>
<byte value="xd"/>
First steps:<byte value="xd"/>
- on both devices, click the sync icon on the main screen;<byte value="xd"/>
- on the %1, click on the following button: </source>
        <translation>A sincronização funciona entre o telemóvel e o %1, sem qualquer nuvem: os seus dados nunca saem dos seus dispositivos. O programa para o computador pode ser descarregado em https://karvel.example.org.<byte value="xd"/>
<byte value="xd"/>
Primeiros passos:<byte value="xd"/>
- em ambos os dispositivos clique no ícone de sincronização do ecrã principal;<byte value="xd"/>
- no %1 clique no seguinte botão: </translation>
    </message>
    <message>
        <source>- on the Android mobile, click on: </source>
        <translation>- No telemóvel Android clique em: </translation>
    </message>
    <message>
        <source>- if this is the first time syncing or if you don’t know the server IP, first use the options: </source>
        <translation>- se for a primeira vez que sincroniza ou se não souber o IP do servidor, utilize primeiro as opções: </translation>
    </message>
    <message>
        <source>Your safety is our priority.</source>
        <translation>A sua segurança é a nossa prioridade.</translation>
    </message>
    <message>
        <source>Sync your data</source>
        <translation>Sincronize os seus dados</translation>
    </message>
    <message>
        <source>Backup, restore, import and export</source>
        <translation>Seguranças, restauro, importação e exportação</translation>
    </message>
    <message>
        <source>Karvel features</source>
        <translation>Funcionalidades do Karvel</translation>
    </message>
    <message>
        <source>Smart entry</source>
        <translation>Ficha inteligente</translation>
    </message>
    <message>
        <source>About Karvel</source>
        <translation>Acerca do Karvel</translation>
    </message>
    <message>
        <source>Our app uses CipherSQL with AES-256 encryption to protect your sensitive data. AES-256 is an encryption standard used worldwide by banks, governments and security companies. Even if someone reaches the database file, without your unique key the data is unreadable: every page of the file is encrypted. This encryption protects your passwords, notes and other records against any unauthorised access.</source>
        <translation>A nossa aplicação utiliza CipherSQL com encriptação AES-256 para proteger os seus dados sensíveis. O AES-256 é um padrão de encriptação usado em todo o mundo por bancos, governos e empresas de segurança. Mesmo que alguém chegue ao ficheiro da base de dados, sem a sua chave única os dados são ilegíveis: cada página do ficheiro está cifrada. Esta encriptação protege as suas palavras-passe, notas e restantes registos contra qualquer acesso não autorizado.</translation>
    </message>
    <message>
        <source>Karvel performs backup and restore on the local device. Backups stay on your device only, with no cloud and no outside server. You can also import records from Excel and export them to Excel.</source>
        <translation>O Karvel efetua  backup e restore, no dispositivo local. As cópias de segurança ficam apenas no seu dispositivo, sem nuvem nem servidor externo. Pode também importar registos do Excel e exportá-los para o Excel.</translation>
    </message>
    <message>
        <source>The features of Karvel include:<byte value="xd"/>
- search by any field;<byte value="xd"/>
- field names of your choice;<byte value="xd"/>
- automatic hiding of passwords and codes, by keywords in the field name;<byte value="xd"/>
- a secure password generator;<byte value="xd"/>
- copying to the clipboard;<byte value="xd"/>
- quick opening of addresses that contain &quot;https://&quot;.<byte value="xd"/>
<byte value="xd"/>
Security options:<byte value="xd"/>
- the program locks itself when it loses the focus or stays inactive;<byte value="xd"/>
- whatever was copied to the clipboard is cleared when the program ends.</source>
        <translation>As funcionalidades do Karvel incluem:<byte value="xd"/>
- pesquisa por qualquer campo;<byte value="xd"/>
- nomes dos campos à sua escolha;<byte value="xd"/>
- ocultação automática de palavras-passe e códigos, por palavras-chave no nome do campo;<byte value="xd"/>
- gerador de palavras-passe seguras;<byte value="xd"/>
- cópia para a área de transferência;<byte value="xd"/>
- abertura rápida de endereços que contenham &quot;https://&quot;.<byte value="xd"/>
<byte value="xd"/>
Opções de segurança:<byte value="xd"/>
- o programa bloqueia-se quando perde o foco ou fica inativo;<byte value="xd"/>
- o que foi copiado para a área de transferência é apagado quando o programa termina.</translation>
    </message>
    <message>
        <source>The field names are customizable. Categories and types appear and disappear with the records that use them. A value is hidden when its field name contains one of these keywords: password, passcode, pin, code, secret, multichannel. The password field has a secure password generator, the &quot;url&quot; field has a button that opens addresses starting with &quot;https://&quot;, and every field has a copy button; what was copied is cleared from the clipboard when the program ends.</source>
        <translation>Os nomes dos campos são personalizáveis. As categorias e os tipos aparecem e desaparecem com os registos que os usam. Um valor fica oculto quando o nome do seu campo contém uma destas palavras: palavra-passe, password, pin, código, code, secret, multicanal. O campo da palavra-passe tem um gerador de palavras-passe seguras, o campo &quot;url&quot; tem um botão que abre endereços começados por &quot;https://&quot; e cada campo tem um botão de cópia; o conteúdo copiado é apagado da área de transferência quando o programa termina.</translation>
    </message>
    <message>
        <source>Karvel is a personal password vault, simple and safe. Your data lives in a single encrypted file on your computer and only syncs directly with your own devices, on your local network. For suggestions or help write to support@karvel.example.org.</source>
        <translation>O Karvel é um cofre pessoal de palavras-passe, simples e seguro. Os seus dados vivem num único ficheiro encriptado no seu computador e só se sincronizam diretamente com os seus dispositivos, na sua rede local. Para sugestões ou ajuda escreva para support@karvel.example.org.</translation>
    </message>
    <message>
        <source>Do not show this screen again</source>
        <translation>Não voltar a mostrar este ecrã</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Começar</translation>
    </message>
</context>
<context>
    <name>karvel::KarvelApplication</name>
    <message>
        <source>Unknown error</source>
        <translation>Erro desconhecido</translation>
    </message>
</context>
<context>
    <name>karvel::LoginPage</name>
    <message>
        <source>Karvel - Simple and Safe</source>
        <translation>Karvel - Simples e Seguro</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Palavra-passe:</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirmar</translation>
    </message>
    <message>
        <source>Try again in %1 s</source>
        <translation>Tente de novo dentro de %1 s</translation>
    </message>
</context>
<context>
    <name>karvel::MainWindow</name>
    <message>
        <source>Karvel - ver. </source>
        <translation>Karvel - ver. </translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>karvel::MaintenancePage</name>
    <message>
        <source>Change password</source>
        <translation>Alterar palavra-passe</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Backup</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>Purge deleted records</source>
        <translation>Limpar registos apagados</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importar</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportar</translation>
    </message>
    <message>
        <source>SQL</source>
        <translation>SQL</translation>
    </message>
    <message>
        <source>Recreate DataBase</source>
        <translation>Recriar Base de Dados</translation>
    </message>
    <message>
        <source>Clear Logs</source>
        <translation>Limpar Logs</translation>
    </message>
    <message>
        <source>Current password:</source>
        <translation>Palavra-passe atual:</translation>
    </message>
    <message>
        <source>New password:</source>
        <translation>Nova palavra-passe:</translation>
    </message>
    <message>
        <source>Confirm:</source>
        <translation>Confirmar:</translation>
    </message>
    <message>
        <source>Check updates</source>
        <translation>Procurar atualizações</translation>
    </message>
    <message>
        <source>Get DB Path</source>
        <translation>Caminho da base de dados</translation>
    </message>
    <message>
        <source>Changing the master password…</source>
        <translation>A alterar a palavra-passe…</translation>
    </message>
    <message>
        <source>Error: %1</source>
        <translation>Erro: %1</translation>
    </message>
    <message>
        <source>The password could not be changed</source>
        <translation>Não foi possível a alterar a palavra passe</translation>
    </message>
    <message>
        <source>Password changed successfully</source>
        <translation>Palavra passe alterada com sucesso</translation>
    </message>
    <message>
        <source>Making the backup…</source>
        <translation>A fazer a cópia de segurança…</translation>
    </message>
    <message>
        <source>Backup failed: %1</source>
        <translation>A cópia de segurança falhou: %1</translation>
    </message>
    <message>
        <source>Backup completed successfully to %1</source>
        <translation>Cópia de segurança concluída com sucesso em %1</translation>
    </message>
    <message>
        <source>Select Sqllite File</source>
        <translation>Selecionar ficheiro Sqllite</translation>
    </message>
    <message>
        <source>Sqllite Files (*.db);;All Files (*.*)</source>
        <translation>Ficheiros Sqllite (*.db);;Todos os ficheiros (*.*)</translation>
    </message>
    <message>
        <source>No file was selected</source>
        <translation>Não foi selecionado um ficheiro</translation>
    </message>
    <message>
        <source>RestoreSQLCipherDatabase: %1</source>
        <translation>RestoreSQLCipherDatabase: %1</translation>
    </message>
    <message>
        <source>Restoring the backup…</source>
        <translation>A repor a cópia de segurança…</translation>
    </message>
    <message>
        <source>Restore failed: %1</source>
        <translation>A reposição falhou: %1</translation>
    </message>
    <message>
        <source>Database restored successfully from %1</source>
        <translation>Base de dados reposta com sucesso a partir de %1</translation>
    </message>
    <message>
        <source>Removing the deleted records…</source>
        <translation>A remover os registos apagados…</translation>
    </message>
    <message>
        <source>Select CSV File</source>
        <translation>Selecionar ficheiro CSV</translation>
    </message>
    <message>
        <source>CSV Files (*.csv);;All Files (*.*)</source>
        <translation>Ficheiros CSV (*.csv);;Todos os ficheiros (*.*)</translation>
    </message>
    <message>
        <source>No file selected.</source>
        <translation>Nenhum ficheiro selecionado.</translation>
    </message>
    <message>
        <source>Importing records…</source>
        <translation>A importar registos…</translation>
    </message>
    <message>
        <source>Import failed: %1</source>
        <translation>A importação falhou: %1</translation>
    </message>
    <message>
        <source>Import completed successfully.</source>
        <translation>Importação concluída com sucesso.</translation>
    </message>
    <message>
        <source>Export to CSV File</source>
        <translation>Exportar para ficheiro CSV</translation>
    </message>
    <message>
        <source>Exporting records…</source>
        <translation>A exportar registos…</translation>
    </message>
    <message>
        <source>Export failed: %1</source>
        <translation>A exportação falhou: %1</translation>
    </message>
    <message>
        <source>Export completed successfully: %1 records written to %2</source>
        <translation>Exportação concluída com sucesso: %1 registos escritos em %2</translation>
    </message>
</context>
<context>
    <name>karvel::Navigator</name>
    <message>
        <source>(%1 log lines dropped)</source>
        <translation>(%1 linhas do registo perdidas)</translation>
    </message>
</context>
<context>
    <name>karvel::QtDialogs</name>
    <message>
        <source>Yes</source>
        <translation>Sim</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Não</translation>
    </message>
</context>
<context>
    <name>karvel::RecordCursor</name>
    <message>
        <source>There is no record to edit</source>
        <translation>Não há registo para editar</translation>
    </message>
    <message>
        <source>The record is no longer in the table; nothing was saved.</source>
        <translation>O registo já não está na tabela; nada foi gravado.</translation>
    </message>
</context>
<context>
    <name>karvel::RecordListPage</name>
    <message>
        <source>Search:</source>
        <translation>Pesquisa:</translation>
    </message>
    <message>
        <source>Show deleted</source>
        <translation>Mostrar apagados</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Avançado</translation>
    </message>
    <message>
        <source>Lock now</source>
        <translation>Bloquear agora</translation>
    </message>
    <message>
        <source>%1 records found.</source>
        <translation>%1 registos encontrados.</translation>
    </message>
    <message>
        <source>No records found.</source>
        <translation>Nenhum registo encontrado.</translation>
    </message>
    <message>
        <source>Records: </source>
        <translation>Registos: </translation>
    </message>
    <message>
        <source>Error query the table - </source>
        <translation>Erro ao consultar a tabela - </translation>
    </message>
    <message>
        <source>Password health</source>
        <translation>Saúde das palavras-passe</translation>
    </message>
</context>
<context>
    <name>karvel::SqlConsolePage</name>
    <message>
        <source>Records: </source>
        <translation>Registos: </translation>
    </message>
    <message>
        <source>Dataset did not open successfully.</source>
        <translation>A consulta não abriu com sucesso.</translation>
    </message>
    <message>
        <source>An error occurred: </source>
        <translation>Ocorreu um erro: </translation>
    </message>
</context>
<context>
    <name>karvel::SyncPage</name>
    <message>
        <source>Start Windows Server</source>
        <translation>Iniciar Servidor Windows </translation>
    </message>
    <message>
        <source>Start Server</source>
        <translation>Iniciar Servidor</translation>
    </message>
    <message>
        <source>Sync with Server</source>
        <translation>Sincronizar com  Servidor</translation>
    </message>
    <message>
        <source>Find Local IP</source>
        <translation>Encontrar IP Local</translation>
    </message>
    <message>
        <source>Find Server on the local network</source>
        <translation>Encontrar Servidor na rede local</translation>
    </message>
    <message>
        <source>Clear Logs</source>
        <translation>Limpar Logs</translation>
    </message>
    <message>
        <source>Stop Server</source>
        <translation>Parar Servidor</translation>
    </message>
    <message>
        <source>Port server:</source>
        <translation>Porta do servidor:</translation>
    </message>
    <message>
        <source>Send records</source>
        <translation>Enviar registos</translation>
    </message>
    <message>
        <source>Request records</source>
        <translation>Pedir registos</translation>
    </message>
    <message>
        <source>Test string</source>
        <translation>Texto de teste</translation>
    </message>
    <message>
        <source>Send test string</source>
        <translation>Enviar texto de teste</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Servidor</translation>
    </message>
    <message>
        <source>Client</source>
        <translation>Cliente</translation>
    </message>
    <message>
        <source>The server stops when Karvel locks or after %1 minutes without a request, and asks before it answers each new address.</source>
        <translation>O servidor para quando o Karvel bloqueia ou passa %1 minutos sem pedidos, e pergunta antes de atender cada novo endereço.</translation>
    </message>
    <message>
        <source>The server stops when Karvel locks, and asks before it answers each new address.</source>
        <translation>O servidor para quando o Karvel bloqueia, e pergunta antes de atender cada novo endereço.</translation>
    </message>
    <message>
        <source>Working as server</source>
        <translation>A funcionar como servidor</translation>
    </message>
    <message>
        <source>Not connected</source>
        <translation>Não ligado</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>Servidor:</translation>
    </message>
    <message>
        <source>Client: </source>
        <translation>Cliente: </translation>
    </message>
    <message>
        <source>Server: </source>
        <translation>Servidor: </translation>
    </message>
    <message>
        <source>Server: Karvel&apos;s lock stopped the server.</source>
        <translation>Servidor: o bloqueio do Karvel parou o servidor.</translation>
    </message>
    <message>
        <source>Client: Karvel&apos;s lock cut the sync off.</source>
        <translation>Cliente: o bloqueio do Karvel interrompeu a sincronização.</translation>
    </message>
    <message>
        <source>Allow %1 to read and change the records?</source>
        <translation>Permitir que %1 leia e altere os registos?</translation>
    </message>
    <message>
        <source>Server: %1 may read and change the records.</source>
        <translation>Servidor: %1 pode ler e alterar os registos.</translation>
    </message>
    <message>
        <source>Server: %1 refused until the server starts again.</source>
        <translation>Servidor: %1 recusado até o servidor voltar a arrancar.</translation>
    </message>
    <message>
        <source>Server: stopped after %1 minutes without a request.</source>
        <translation>Servidor: parado ao fim de %1 minutos sem pedidos.</translation>
    </message>
    <message>
        <source>Server: Server started, waiting for connections...</source>
        <translation>Servidor: Servidor iniciado, à espera de ligações...</translation>
    </message>
    <message>
        <source>Server: Server stopped.</source>
        <translation>Servidor: Servidor parado.</translation>
    </message>
    <message>
        <source>Invalid IP</source>
        <translation>IP inválido</translation>
    </message>
    <message>
        <source>Server not found at IP: %1</source>
        <translation>Não foi encontrado o Servidor no IP: %1</translation>
    </message>
    <message>
        <source>Use the option, %1, and try the sync again if the server is found</source>
        <translation>Utilize a opção, %1, e volte a tentar o sincronismo se o servidor for encontrado</translation>
    </message>
    <message>
        <source>Make sure the Windows application is on the same network as the Android device (LAN or WiFi)</source>
        <translation>Certifique-se que a aplicação Windows está na mesma rede do dispositivo Android (LAN ou WiFi)</translation>
    </message>
    <message>
        <source>Sync with %1 (send every record and receive its records)?</source>
        <translation>Sincronizar com %1 (enviar todos os registos e receber os dele)?</translation>
    </message>
    <message>
        <source>Could not connect to the server</source>
        <translation>Não foi possível ligar ao servidor</translation>
    </message>
    <message>
        <source>%1 received records could not be saved. The first: %2</source>
        <translation>%1 registos recebidos não puderam ser gravados. O primeiro: %2</translation>
    </message>
    <message>
        <source>Could not disconnect from the server</source>
        <translation>Não foi possível desconectar do servidor</translation>
    </message>
    <message>
        <source>Server not found!</source>
        <translation>Servidor não encontrado!</translation>
    </message>
    <message>
        <source>Server found at IP %1</source>
        <translation>Servidor encontrado no IP %1</translation>
    </message>
    <message>
        <source>Secure port:</source>
        <translation>Porta segura:</translation>
    </message>
    <message>
        <source>Secure only: keep the plain port closed (no phone sync)</source>
        <translation>Só seguro: manter fechada a porta sem cifra (sem sincronização com o telemóvel)</translation>
    </message>
    <message>
        <source>Pair a new computer</source>
        <translation>Emparelhar um novo computador</translation>
    </message>
    <message>
        <source>Withdraw the code</source>
        <translation>Retirar o código</translation>
    </message>
    <message>
        <source>Pair with a computer (address, port, code):</source>
        <translation>Emparelhar com um computador (endereço, porta, código):</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Endereço</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Porta</translation>
    </message>
    <message>
        <source>Code</source>
        <translation>Código</translation>
    </message>
    <message>
        <source>Pair with a computer</source>
        <translation>Emparelhar com um computador</translation>
    </message>
    <message>
        <source>Paired computers:</source>
        <translation>Computadores emparelhados:</translation>
    </message>
    <message>
        <source>Sync</source>
        <translation>Sincronizar</translation>
    </message>
    <message>
        <source>Forget</source>
        <translation>Esquecer</translation>
    </message>
    <message>
        <source>Reset identity</source>
        <translation>Repor a identidade</translation>
    </message>
    <message>
        <source>Server: the plain port is closed; only paired computers sync.</source>
        <translation>Servidor: a porta sem cifra está fechada; só os computadores emparelhados sincronizam.</translation>
    </message>
    <message>
        <source>Client: encrypted sync with &quot;%1&quot; (key %2) at %3 port %4.</source>
        <translation>Cliente: sincronização cifrada com &quot;%1&quot; (chave %2) em %3, porta %4.</translation>
    </message>
    <message>
        <source>Client: not encrypted: %1 is not a paired computer, the records cross the network in clear.</source>
        <translation>Cliente: sem cifra: %1 não é um computador emparelhado, os registos atravessam a rede em claro.</translation>
    </message>
    <message>
        <source>Forget this computer and pair again?</source>
        <translation>Esquecer este computador e emparelhar de novo?</translation>
    </message>
    <message>
        <source>Forgotten: pair that computer again with a new code.</source>
        <translation>Esquecido: emparelhe de novo esse computador com um novo código.</translation>
    </message>
    <message>
        <source>This computer: &quot;%1&quot;, key %2</source>
        <translation>Este computador: &quot;%1&quot;, chave %2</translation>
    </message>
    <message>
        <source>Forget %1? Syncing with that computer will need a new pairing.</source>
        <translation>Esquecer %1? Sincronizar com esse computador exigirá um novo emparelhamento.</translation>
    </message>
    <message>
        <source>Make a new key for this computer? Every pairing is forgotten, and each computer must be paired again.</source>
        <translation>Criar uma nova chave para este computador? Todos os emparelhamentos são esquecidos e cada computador terá de ser emparelhado de novo.</translation>
    </message>
    <message>
        <source>Could not listen on port %1: %2</source>
        <translation>Não foi possível escutar na porta %1: %2</translation>
    </message>
    <message>
        <source>Type this code on the other computer, nowhere else (%1 left). This computer: &quot;%2&quot;, address %3, port %4.</source>
        <translation>Escreva este código no outro computador e em nenhum outro lado (faltam %1). Este computador: &quot;%2&quot;, endereço %3, porta %4.</translation>
    </message>
    <message>
        <source>A pairing code is six digits</source>
        <translation>Um código de emparelhamento tem seis algarismos</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nome</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Mudar o nome</translation>
    </message>
    <message>
        <source>Give the computer a name.</source>
        <translation>Dê um nome ao computador.</translation>
    </message>
    <message>
        <source>Another paired computer is already named %1.</source>
        <translation>Outro computador emparelhado já se chama %1.</translation>
    </message>
</context>
<context>
    <name>karvel::UpdatePage</name>
    <message>
        <source>Karvel - Simple and Safe</source>
        <translation>Karvel - Simples e Seguro</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Atualizar</translation>
    </message>
    <message>
        <source>Continue without updating</source>
        <translation>Continuar sem atualizar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>karvel::Updater</name>
    <message>
        <source>The downloaded update failed verification and was deleted; nothing was changed. Reason: </source>
        <translation>A atualização descarregada não passou a verificação e foi apagada; nada foi alterado. Motivo: </translation>
    </message>
    <message>
        <source>its signature could not be fetched (%1)</source>
        <translation>não foi possível obter a sua assinatura (%1)</translation>
    </message>
    <message>
        <source>There is no update to install: the advertised version &quot;%1&quot; is not newer than this one (%2).</source>
        <translation>Não há atualização para instalar: a versão anunciada &quot;%1&quot; não é mais recente do que esta (%2).</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Cancelado</translation>
    </message>
    <message>
        <source>Cannot create the download in %1: %2</source>
        <translation>Não foi possível criar a transferência em %1: %2</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>Não foi possível escrever %1: %2</translation>
    </message>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>Não foi possível ler %1: %2</translation>
    </message>
    <message>
        <source>Failed to make %1 runnable: %2</source>
        <translation>Não foi possível tornar %1 executável: %2</translation>
    </message>
    <message>
        <source>Failed to rename downloaded file %1 to %2</source>
        <translation>Não foi possível mudar o nome do ficheiro transferido %1 para %2</translation>
    </message>
    <message>
        <source>Failed to rename the running executable to karvel.bak.</source>
        <translation>Não foi possível mudar o nome do programa em execução para karvel.bak.</translation>
    </message>
    <message>
        <source>Failed to delete existing karvel.bak: %1</source>
        <translation>Não foi possível apagar o karvel.bak existente: %1</translation>
    </message>
    <message>
        <source>Failed to start %1</source>
        <translation>Não foi possível iniciar %1</translation>
    </message>
</context>
<context>
    <name>karvel::pairing::PairingHost</name>
    <message>
        <source>The code did not match (%1 tries left)</source>
        <translation>O código não coincide (restam %1 tentativas)</translation>
    </message>
    <message>
        <source>The code did not match</source>
        <translation>O código não coincide</translation>
    </message>
    <message>
        <source>The code expired</source>
        <translation>O código expirou</translation>
    </message>
    <message>
        <source>The code was voided after three wrong tries</source>
        <translation>O código foi anulado após três tentativas erradas</translation>
    </message>
    <message>
        <source>The code was withdrawn</source>
        <translation>O código foi retirado</translation>
    </message>
    <message>
        <source>Another computer is pairing with that code right now</source>
        <translation>Outro computador está a emparelhar com esse código neste momento</translation>
    </message>
    <message>
        <source>The other computer speaks another version of the pairing exchange</source>
        <translation>O outro computador usa outra versão da troca de emparelhamento</translation>
    </message>
    <message>
        <source>The other computer broke off the pairing exchange</source>
        <translation>O outro computador interrompeu a troca de emparelhamento</translation>
    </message>
    <message>
        <source>The connection ended before the pairing did</source>
        <translation>A ligação terminou antes do emparelhamento</translation>
    </message>
    <message>
        <source>The other computer stopped answering</source>
        <translation>O outro computador deixou de responder</translation>
    </message>
    <message>
        <source>The pairing failed</source>
        <translation>O emparelhamento falhou</translation>
    </message>
    <message>
        <source>Paired with &quot;%1&quot;, key %2</source>
        <translation>Emparelhado com &quot;%1&quot;, chave %2</translation>
    </message>
</context>
<context>
    <name>karvel::pairing::PairingJoin</name>
    <message>
        <source>Could not reach %1 port %2: %3</source>
        <translation>Não foi possível contactar %1 na porta %2: %3</translation>
    </message>
    <message>
        <source>no answer</source>
        <translation>sem resposta</translation>
    </message>
</context>
</TS>
