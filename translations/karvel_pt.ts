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
    <name>CsvExport</name>
    <message>
        <source>Could not write %1: %2</source>
        <translation>Não foi possível escrever %1: %2</translation>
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
</context>
</TS>
